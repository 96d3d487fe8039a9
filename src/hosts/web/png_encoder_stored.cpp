// The PNG encoder of korvelin-sim built to WebAssembly, where there is no libpng: the same
// pictures (indexed, 16 colours, enlarged by whole pixels) in uncompressed deflate blocks. The
// files differ in bytes from the native ones, not in pixels.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/common/png_encoder.h"

namespace hosts {

namespace {

using Bytes = std::vector<std::uint8_t>;

/// The CRC of each byte value, a byte at a time instead of a bit at a time.
constexpr std::array<std::uint32_t, 256> kCrcOfByte = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t crc = byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    table[byte] = crc;
  }
  return table;
}();

std::uint32_t Crc32(const std::uint8_t* data, size_t n, std::uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = (crc >> 8) ^ kCrcOfByte[(crc ^ data[i]) & 0xFF];
  return ~crc;
}

void PutBigEndian(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(Bytes& out, const char type[5], const Bytes& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

/// The zlib stream of `raw` in stored blocks of at most 65535 bytes.
Bytes Stored(const Bytes& raw) {
  constexpr size_t kBlock = 65535;
  Bytes z = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t n = std::min(kBlock, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(n));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n));
    z.push_back(static_cast<std::uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
  } while (at < raw.size());
  // Adler-32, its sums taken modulo 65521 every 5552 bytes: the most before b could overflow.
  constexpr std::uint32_t kAdlerModulus = 65521;
  constexpr size_t kAdlerRun = 5552;
  std::uint32_t a = 1, b = 0;
  for (size_t start = 0; start < raw.size(); start += kAdlerRun) {
    const size_t end = std::min(raw.size(), start + kAdlerRun);
    for (size_t i = start; i < end; ++i) {
      a += raw[i];
      b += a;
    }
    a %= kAdlerModulus;
    b %= kAdlerModulus;
  }
  PutBigEndian(z, (b << 16) | a);
  return z;
}

}  // namespace

bool EncodeIndexedPng(std::FILE* file, int width, int height, const ColourAt& colourAt,
                      const PngPalette& palette, int scaleX, int scaleY) {
  assert(scaleX >= 1 && scaleY >= 1);
  const std::uint32_t w = static_cast<std::uint32_t>(width * scaleX);
  const std::uint32_t h = static_cast<std::uint32_t>(height * scaleY);
  Bytes header;
  PutBigEndian(header, w);
  PutBigEndian(header, h);
  header.insert(header.end(),
                {8, 3, 0, 0, 0});  // 8 bits, palette, deflate, no filter, no interlace
  Bytes colours;
  for (const std::uint32_t rgb : palette) {
    colours.insert(colours.end(),
                   {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                    static_cast<std::uint8_t>(rgb)});
  }
  Bytes raw;
  raw.reserve(static_cast<size_t>(h) * (w + 1));
  Bytes row(w);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      for (int i = 0; i < scaleX; ++i)
        row[static_cast<size_t>(x * scaleX + i)] = colourAt(x, y) & 0x0F;
    for (int i = 0; i < scaleY; ++i) {
      raw.push_back(0);  // filter: none
      raw.insert(raw.end(), row.begin(), row.end());
    }
  }
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(png, "IHDR", header);
  PutChunk(png, "PLTE", colours);
  PutChunk(png, "IDAT", Stored(raw));
  PutChunk(png, "IEND", {});
  return std::fwrite(png.data(), 1, png.size(), file) == png.size();
}

}  // namespace hosts
