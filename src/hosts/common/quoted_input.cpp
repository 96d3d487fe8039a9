#include "hosts/common/quoted_input.h"

#include <cstdint>

namespace hosts {

namespace {

constexpr std::size_t kMostShown = 80;        // characters of the input a message quotes
constexpr std::size_t kMostShownPath = 4096;  // characters of a path, PATH_MAX on Linux

// The characters that print as nothing, or as blank space a reader cannot tell from none, yet
// change or hide what a terminal or a page shows around them: every format character (the
// direction marks, embeddings, overrides and isolates, zero-width ones, the soft hyphen, the
// interlinear and the Arabic and Egyptian format marks, the tags), the others Unicode says to
// ignore when not shown (the grapheme joiner, the Hangul fillers, variation selectors), the line
// and paragraph separators, the blank braille cell and the byte order mark. Shown escaped,
// "\u202e", "\U000e0041".
struct CodePoints {
  char32_t first, last;
};
constexpr CodePoints kInvisible[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
    {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x200B, 0x200F},
    {0x2028, 0x202E},   {0x2060, 0x206F},   {0x2800, 0x2800},   {0x3164, 0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

bool Invisible(char32_t c) {
  for (const CodePoints& range : kInvisible)
    if (c >= range.first && c <= range.last) return true;
  return false;
}

// The code point of the well-formed UTF-8 character of `length` bytes at text[at].
char32_t CodePointAt(std::string_view text, std::size_t at, std::size_t length) {
  static constexpr std::uint8_t kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t c = static_cast<std::uint8_t>(text[at]) & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i)
    c = (c << 6) | (static_cast<std::uint8_t>(text[at + i]) & 0x3F);
  return c;
}

// The length of the well-formed UTF-8 character at text[at] that is no control character
// (C1 controls are U+0080 to U+009F), or 0.
std::size_t PrintableUtf8(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) low = 0xA0;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (length == 0 || at + length > text.size()) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

// At most `most` characters of `text` escaped; `used` receives the bytes of `text` they took.
std::string Escaped(std::string_view text, std::size_t most, std::size_t& used) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  std::size_t at = 0;
  for (std::size_t shown = 0; at < text.size() && shown < most; ++shown) {
    const auto c = static_cast<std::uint8_t>(text[at]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (const std::size_t length = c >= 0x80 ? PrintableUtf8(text, at) : 0; length > 0) {
      if (const char32_t point = CodePointAt(text, at, length); Invisible(point)) {
        const bool wide = point > 0xFFFF;  // beyond four hex digits: \U and eight
        out += wide ? "\\U" : "\\u";
        for (int shift = wide ? 28 : 12; shift >= 0; shift -= 4) out += kHex[(point >> shift) & 15];
      } else {
        out.append(text.substr(at, length));
      }
      at += length;
      continue;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    ++at;
  }
  used = at;
  return out;
}

std::string Quoted(std::string_view text, std::size_t most) {
  std::size_t used = 0;
  const std::string shown = Escaped(text, most, used);
  return "'" + shown + "'" + (used < text.size() ? "..." : "");
}

}  // namespace

std::string QuotedInput(std::string_view text) {
  return Quoted(text, kMostShown);
}

std::string QuotedPath(std::string_view path) {
  return Quoted(path, kMostShownPath);
}

std::string EscapedText(std::string_view text) {
  std::size_t used = 0;
  return Escaped(text, text.size(), used);
}

std::string ShortenedText(std::string_view text, std::size_t most) {
  std::size_t used = 0;
  std::string shown = Escaped(text, most, used);
  if (used < text.size()) shown += "...";
  return shown;
}

}  // namespace hosts
