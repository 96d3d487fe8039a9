#include "hosts/common/wav_writer.h"

#include <cerrno>
#include <cstdio>

#include "platform/costs.h"

namespace hosts {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

constexpr unsigned kChannels = 1;
constexpr unsigned kBytesPerSample = 2;
constexpr std::uint32_t kHeaderBytes = 44;
constexpr std::uint32_t kLengthsAfterRiff = 36;  // the RIFF length counts the header's rest
// The most sample bytes whose RIFF length (36 more) still fits in 32 bits, whole samples.
constexpr std::uint64_t kMostDataBytes = (0xFFFFFFFFull - kLengthsAfterRiff) / 2 * 2;
// What the lengths say until Finish fills them in, and for good on a pipe: "as long as it goes".
constexpr std::uint32_t kUnknownLength = 0xFFFFFFFF;

// WAV fields are little-endian whatever the machine.
void Put16(std::vector<unsigned char>& b, unsigned v) {
  b.push_back(static_cast<unsigned char>(v & 0xFF));
  b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void Put32(std::vector<unsigned char>& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutTag(std::vector<unsigned char>& b, const char* tag) {
  b.insert(b.end(), tag, tag + 4);
}

// Writes a 32-bit length at `offset` of the file.
bool PutLengthAt(std::FILE* file, long offset, std::uint32_t length) {
  std::vector<unsigned char> b;
  Put32(b, length);
  return std::fseek(file, offset, SEEK_SET) == 0 && std::fwrite(b.data(), 1, 4, file) == 4;
}

}  // namespace

const double WavStream::kLongestSeconds =
    static_cast<double>(kMostDataBytes / kBytesPerSample) / kSampleRate;

WavStream::WavStream(const std::string& path) : file_(path) {
  std::vector<unsigned char> b;
  PutTag(b, "RIFF");
  Put32(b, kUnknownLength);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, kChannels);
  Put32(b, kSampleRate);
  Put32(b, kSampleRate * kChannels * kBytesPerSample);
  Put16(b, kChannels * kBytesPerSample);
  Put16(b, 8 * kBytesPerSample);
  PutTag(b, "data");
  Put32(b, kUnknownLength);
  file_.Write(b.data(), b.size());
}

bool WavStream::Append(const std::vector<std::int16_t>& samples) {
  if (file_.file() == nullptr) return false;
  if (dataBytes_ + samples.size() * kBytesPerSample > kMostDataBytes) {
    errno = EFBIG;
    file_.Failed();
    return false;
  }
  bytes_.clear();
  for (std::int16_t s : samples) Put16(bytes_, static_cast<std::uint16_t>(s));
  dataBytes_ += bytes_.size();
  return file_.Write(bytes_.data(), bytes_.size());
}

bool WavStream::Finish() {
  if (file_.file() == nullptr) return false;
  if (!file_.inPlace()) {
    const auto data = static_cast<std::uint32_t>(dataBytes_);
    if (!PutLengthAt(file_.file(), 4, kLengthsAfterRiff + data) ||
        !PutLengthAt(file_.file(), kHeaderBytes - 4, data)) {
      file_.Failed();
      return false;
    }
  }
  return file_.Commit();
}

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples) {
  WavStream wav(path);
  wav.Append(samples);
  return wav.Finish();
}

}  // namespace hosts
