// TurtleDraw: a pen that turns and moves by short command texts such as "TA=-6C10NU8".
#include <cctype>
#include <cmath>
#include <numbers>
#include <string_view>

#include "platform/display.h"
#include "platform/display_internal.h"
#include "platform/float_text.h"

namespace platform {

using display_internal::State;

namespace {

/// Reads the number after a command: an optional "=", then a decimal number as a float prints
/// it (sign, digits, point, exponent). Taken to the nearest integer, halves to even; 0 when absent.
class CommandReader {
 public:
  explicit CommandReader(std::string_view text) : text_(text) {}

  bool AtEnd() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == ';')) ++pos_;
    return pos_ >= text_.size();
  }

  char Letter() {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_++])));
  }

  bool Accept(char letter) {
    if (pos_ < text_.size() && std::toupper(static_cast<unsigned char>(text_[pos_])) == letter) {
      ++pos_;
      return true;
    }
    return false;
  }

  int Number() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '=') ++pos_;
    bool negative = false;
    if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) {
      negative = text_[pos_] == '-';
      ++pos_;
    }
    double value = 0;
    const char* first = text_.data() + pos_;
    const auto [end, error] = ReadDouble(first, text_.data() + text_.size(), value);
    if (error != std::errc{}) return 0;
    pos_ += static_cast<size_t>(end - first);
    return static_cast<int>(std::nearbyint(negative ? -value : value));
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

void TurtleDraw(std::string_view commands) {
  DisplayState& s = State();
  CommandReader reader(commands);
  double turn = 0;  // degrees, counter-clockwise from straight up
  auto colour = display_internal::Colour4(s.foreground);
  bool keepPen = false;
  while (!reader.AtEnd()) {
    switch (reader.Letter()) {
      case 'T':
        if (reader.Accept('A')) turn = reader.Number();
        break;
      case 'C':
        colour = display_internal::Colour4(reader.Number());
        break;
      case 'N':
        keepPen = true;
        break;
      case 'U': {
        const int n = reader.Number();
        const double radians = turn * std::numbers::pi / 180.0;
        const Point from = s.lastPoint;
        const Point to{
            static_cast<int>(std::nearbyint(from.x - n * std::sin(radians) / kDefaultAspect)),
            static_cast<int>(std::nearbyint(from.y - n * std::cos(radians)))};
        display_internal::RasterLine(from, to, colour, 0xFFFF);
        if (!keepPen) s.lastPoint = to;
        keepPen = false;
        break;
      }
      default:
        break;  // no other commands are used
    }
  }
}

}  // namespace platform
