// Writing rendered sound as a WAV file: 16-bit mono PCM at 48000 samples a second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/output_file.h"

namespace hosts {

/// A WAV file written as the sound is made: the header first, the samples as they come, the
/// lengths filled in by Finish. Memory stays the same however long the sound.
class WavStream {
 public:
  /// Seconds of sound a WAV file holds: its lengths are 32-bit byte counts (4 GiB).
  static const double kLongestSeconds;

  /// Opens the file and writes the header; error() says when it could not.
  explicit WavStream(const std::string& path);
  /// Writes `samples` (48000 a second, mono) after those before; false once anything failed,
  /// including sound longer than kLongestSeconds.
  bool Append(const std::vector<std::int16_t>& samples);
  /// Fills in the lengths and puts the file in place; false (error() set) when it failed.
  bool Finish();
  /// "cannot write 'PATH': REASON" once anything failed, else "".
  const std::string& error() const { return file_.error(); }

 private:
  OutputFile file_;
  std::uint64_t dataBytes_ = 0;
  std::vector<unsigned char> bytes_;  // the samples of one Append, little-endian
};

/// Writes `samples` (48000 a second, mono) to `path` as a PCM WAV file. Returns false when the
/// file cannot be written.
bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples);

}  // namespace hosts
