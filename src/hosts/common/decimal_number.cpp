/*
 * Turns text into numbers by checking its whole form first, so trailing characters reject it
 * instead of being ignored.
 */
#include "hosts/common/decimal_number.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace hosts {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

/// The digits of `text` from `at` on; `at` moves past them.
std::size_t SkipDigits(std::string_view text, std::size_t& at) {
  const std::size_t from = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at - from;
}

}  // namespace

std::optional<long long> ParseWholeNumber(std::string_view text, long long most) {
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    // Tested after every digit, so a long text stops early: with most = 99, "1000" is refused at
    // 100.
    if (value > most) return std::nullopt;
  }
  return value;
}

std::optional<double> ParseDecimalSeconds(std::string_view text) {
  std::size_t at = 0;
  std::size_t digits = SkipDigits(text, at);
  if (at < text.size() && text[at] == '.') {
    ++at;
    digits += SkipDigits(text, at);
  }
  // Digits on both sides of the point are counted together: "5." and ".5" pass, "." does not.
  if (digits == 0) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (SkipDigits(text, at) == 0) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  // strtod needs a terminating null, which a string_view does not promise.
  const std::string word(text);
  const double value = std::strtod(word.c_str(), nullptr);
  // "1e999" has a valid form but overflows to infinity.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace hosts
