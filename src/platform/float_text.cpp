// Float to text and text to double. The fallback writer finds the fewest digits that read back
// exactly by trying the correctly rounded decimal of each length (and, where the float's spacing
// below is narrower than above, the next decimal up); the reader hands the number it matched to
// strtod, which rounds exactly. Both run in the C library's "C" locale, which the program keeps.
#include "platform/float_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <version>

namespace platform {

namespace {

constexpr int kMaxFloatDigits = 9;               // enough for every float to read back exactly
constexpr float kExactWholeBelow = 16777216.0f;  // 2^24: every whole number below is a float

/// `mantissa` (all its digits) times ten to (exponent - digits + 1), as "d.ddde+x" text.
std::string ScientificOf(std::uint64_t mantissa, int exponent) {
  const std::string digits = std::to_string(mantissa);
  std::string text = digits.substr(0, 1);
  if (digits.size() > 1) {
    text += '.';
    text += digits.substr(1);
  }
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%+03d", exponent);
  return text + tail;
}

bool ReadsBackAs(std::uint64_t mantissa, int exponent, float value) {
  return std::strtof(ScientificOf(mantissa, exponent).c_str(), nullptr) == value;
}

/// The fewest decimal digits of a finite positive float, and the exponent of the first one.
void ShortestDigits(float value, std::string& digits, int& exponent) {
  // A whole number below 2^24: floats there are at most 1 apart, so its own digits (trailing
  // zeros left off) are the fewest that read back. The clock hand's angles are all such.
  if (value < kExactWholeBelow && value == std::trunc(value)) {
    digits = std::to_string(static_cast<long>(value));
    exponent = static_cast<int>(digits.size()) - 1;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return;
  }
  std::uint64_t power = 1;  // ten to (precision - 1)
  for (int precision = 1; precision <= kMaxFloatDigits; ++precision, power *= 10) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
    const double rounded = std::strtod(text, nullptr);
    exponent = std::atoi(std::strchr(text, 'e') + 1);
    std::uint64_t mantissa = 0;
    for (const char* c = text; *c != 'e'; ++c)
      if (std::isdigit(static_cast<unsigned char>(*c))) mantissa = mantissa * 10 + (*c - '0');
    bool found = ReadsBackAs(mantissa, exponent, value);
    if (!found && rounded < value) {
      ++mantissa;
      if (mantissa == power * 10) {
        mantissa = power;
        ++exponent;
      }
      found = ReadsBackAs(mantissa, exponent, value);
    }
    if (found) {
      digits = std::to_string(mantissa);
      while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
      return;
    }
  }
}

std::string FloatText(float value) {
  const std::string sign = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return sign + "nan";
  if (std::isinf(value)) return sign + "inf";
  if (value == 0) return sign + "0";
  std::string digits;
  int exponent = 0;
  ShortestDigits(std::fabs(value), digits, exponent);
  const int n = static_cast<int>(digits.size());

  const std::string scientific = ScientificOf(std::stoull(digits), exponent);
  std::string fixed;
  if (exponent >= n - 1) {
    // A whole number is written with its exact digits, as printf's %.0f would.
    char whole[48];
    std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(std::fabs(value)));
    fixed = whole;
  } else if (exponent >= 0) {
    fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
            digits.substr(static_cast<size_t>(exponent + 1));
  } else {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) of "literal" + string.
    fixed = "0.";
    fixed.append(static_cast<size_t>(-exponent - 1), '0');
    fixed += digits;
  }
  return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

bool StartsWithWord(const char* p, const char* last, const char* word) {
  const size_t n = std::strlen(word);
  if (static_cast<size_t>(last - p) < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(p[i])) != word[i]) return false;
  return true;
}

bool IsDigit(const char* p, const char* last) {
  return p < last && std::isdigit(static_cast<unsigned char>(*p));
}

}  // namespace

std::to_chars_result WriteFloatFallback(char* first, char* last, float value) {
  const std::string text = FloatText(value);
  if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc{}};
}

std::from_chars_result ReadDoubleFallback(const char* first, const char* last, double& value) {
  const char* p = first;
  const bool negative = p < last && *p == '-';
  if (negative) ++p;
  if (StartsWithWord(p, last, "inf")) {
    value = negative ? -HUGE_VAL : HUGE_VAL;
    return {p + (StartsWithWord(p, last, "infinity") ? 8 : 3), std::errc{}};
  }
  if (StartsWithWord(p, last, "nan")) {
    value = negative ? -std::nan("") : std::nan("");
    p += 3;
    const char* q = p;
    if (q < last && *q == '(') {
      ++q;
      while (q < last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
      if (q < last && *q == ')') p = q + 1;
    }
    return {p, std::errc{}};
  }
  bool nonZero = false;
  int digits = 0;
  for (; IsDigit(p, last); ++p, ++digits) nonZero |= *p != '0';
  if (p < last && *p == '.') {
    for (++p; IsDigit(p, last); ++p, ++digits) nonZero |= *p != '0';
  }
  if (digits == 0) return {first, std::errc::invalid_argument};
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < last && (*q == '+' || *q == '-')) ++q;
    if (IsDigit(q, last)) {
      while (IsDigit(q, last)) ++q;
      p = q;
    }
  }
  const std::string text(first, p);
  const double read = std::strtod(text.c_str(), nullptr);
  if (std::isinf(read) || (read == 0 && nonZero)) return {p, std::errc::result_out_of_range};
  value = read;
  return {p, std::errc{}};
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L

std::to_chars_result WriteFloat(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}

std::from_chars_result ReadDouble(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value, std::chars_format::general);
}

#else

std::to_chars_result WriteFloat(char* first, char* last, float value) {
  return WriteFloatFallback(first, last, value);
}

std::from_chars_result ReadDouble(const char* first, const char* last, double& value) {
  return ReadDoubleFallback(first, last, value);
}

#endif

}  // namespace platform
