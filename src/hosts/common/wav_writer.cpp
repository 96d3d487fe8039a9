#include "hosts/common/wav_writer.h"

#include <cstdio>
#include <memory>

#include "platform/costs.h"

namespace hosts {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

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

}  // namespace

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples) {
  constexpr unsigned kChannels = 1;
  constexpr unsigned kBytesPerSample = 2;
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);
  std::vector<unsigned char> b;
  b.reserve(44 + dataBytes);
  PutTag(b, "RIFF");
  Put32(b, 36 + dataBytes);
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
  Put32(b, dataBytes);
  for (std::int16_t s : samples) Put16(b, static_cast<std::uint16_t>(s));

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  if (std::fwrite(b.data(), 1, b.size(), file.get()) != b.size()) return false;
  return std::fclose(file.release()) == 0;
}

}  // namespace hosts
