// The menu cursor's shape as text rows, and its packing into the record the driver reads.
#include "game/mouse/cursor.h"

#include <array>
#include <cstddef>

namespace mouse {

namespace {

constexpr std::size_t kRowLength = 16;  // characters per text row, one per pixel
constexpr std::size_t kRowCount = 32;   // 16 screen-mask rows, then 16 cursor-mask rows
constexpr std::size_t kShapeLength = kRowLength * kRowCount;
constexpr std::int16_t kHotX = 7;  // the nose tip, pixels from the block's top-left corner
constexpr std::int16_t kHotY = 1;

// A pixel is ANDed with its screen-mask bit and XORed with its cursor-mask bit: the jet is white
// with a black outline, and the pixels outside it are left as they are or inverted.
constexpr std::array<const char*, kRowCount> kShape{
    // screen mask, cursor rows 0-15
    "1111111111111111",
    "1111111011111111",
    "1111110001111111",
    "1111100000111111",
    "1111100000111111",
    "1111100000111111",
    "1111000000011111",
    "1110000000001111",
    "1100000000000111",
    "1000000000000011",
    "1000000000000011",
    "1111100000111111",
    "1111100000111111",
    "1111000000011111",
    "1110000000001111",
    "1111111111111111",
    // cursor mask, cursor rows 0-15
    "0000000100000000",
    "0000000100000000",
    "0000001110000000",
    "0000001110000000",
    "0000001110000000",
    "0000011111000000",
    "0010011111001000",
    "0010111111101000",
    "0011111111111000",
    "0111111111111100",
    "1110001110001110",
    "1000001110000010",
    "0000001110000000",
    "0000011111000000",
    "0000111111100000",
    "0001100000110000",
};

}  // namespace

void BuildCursor(std::string& rows, std::int16_t& hotX, std::int16_t& hotY) {
  rows.clear();
  for (const char* row : kShape) rows += row;
  hotX = kHotX;
  hotY = kHotY;
}

void PackCursor(const std::string& rows, std::int16_t hotX, std::int16_t hotY,
                platform::CursorRecord& record) {
  record.fill(0);
  record[0] = static_cast<std::uint8_t>(hotX);
  record[1] = static_cast<std::uint8_t>(hotY);
  if (rows.size() != kShapeLength) return;
  const std::string_view text(rows);
  for (std::size_t i = 0; i < kRowCount; ++i) {
    const auto word =
        static_cast<std::uint16_t>(BitsToWord(text.substr(i * kRowLength, kRowLength)));
    record[2 + 2 * i] = static_cast<std::uint8_t>(word & 0xFF);
    record[3 + 2 * i] = static_cast<std::uint8_t>(word >> 8);
  }
}

std::int16_t BitsToWord(std::string_view text) {
  constexpr std::size_t kBits = 16;
  std::string padded(kBits, '0');
  padded += text;
  const std::string_view bits = std::string_view(padded).substr(padded.size() - kBits);
  std::uint16_t word = bits[0] == '1' ? 0x8000 : 0;
  std::uint16_t weight = 0x4000;
  for (std::size_t i = 1; i < kBits; ++i, weight >>= 1) {
    if (bits[i] == '1') word |= weight;
  }
  return static_cast<std::int16_t>(word);
}

}  // namespace mouse
