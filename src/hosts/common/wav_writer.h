// Writing rendered sound as a WAV file: 16-bit mono PCM at 48000 samples a second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hosts {

/// Writes `samples` (48000 a second, mono) to `path` as a PCM WAV file. Returns false when the
/// file cannot be written.
bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples);

}  // namespace hosts
