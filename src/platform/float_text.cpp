// Float to text and text to double, in three sections:
//   1. Writing  - the fewest digits that read back, exactly, then fixed or scientific text
//   2. Reading  - the scanner's helpers
//   3. The fallbacks, and the standard library's conversions where it has them
//
// The fallback writer finds the fewest digits that read back exactly by trying the correctly
// rounded decimal of each length (and, where it rounded down, the next decimal up). For a float
// from 0.001 to 2^24 it does that in double arithmetic, where every product and bound it needs is
// exact; elsewhere, and where a decimal lands exactly on the midpoint between two floats (none
// of 9 digits or fewer does in that range, but the writer does not count on it), the C
// library's printf and strtof decide. The reader divides the digits by a power of ten where both
// are exact doubles (one correctly rounded operation); other numbers go to strtod, which rounds
// exactly. Both run in the C library's "C" locale, which the program keeps.
#include "platform/float_text.h"

#include <algorithm>
#include <array>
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

// ---- 1. Writing ------------------------------------------------------------------------------

constexpr int kMaxFloatDigits = 9;               // enough for every float to read back exactly
constexpr float kExactWholeBelow = 16777216.0f;  // 2^24: every whole number below is a float
constexpr int kFloatBits = 24;                   // a float's significand, the leading 1 included
// The exact writer's range: from 10^-kExactLowestPower to kExactWholeBelow every scaled value and
// bound below stays under 2^53 (a significand of 2^26 times 5^11), so a double holds it exactly.
constexpr int kExactLowestPower = 3;

/// Ten to the nth, n from 0 to 22: every one of them a double exactly.
constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

/// A positive decimal: `digits` (without trailing zeros) times ten to the power that puts its
/// first digit at ten to the `exponent`.
struct Decimal {
  std::uint64_t digits = 0;
  int exponent = 0;
};

int DigitCount(std::uint64_t n) {
  int count = 1;
  while (n >= 10) {
    n /= 10;
    ++count;
  }
  return count;
}

Decimal Trimmed(std::uint64_t digits, int exponent) {
  while (digits >= 10 && digits % 10 == 0) digits /= 10;
  return {digits, exponent};
}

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

/// The fewest digits of a finite positive float, found with printf and strtof.
Decimal ShortestDigitsByLibrary(float value) {
  Decimal found;
  std::uint64_t power = 1;  // ten to (precision - 1)
  for (int precision = 1; precision <= kMaxFloatDigits; ++precision, power *= 10) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
    const double rounded = std::strtod(text, nullptr);
    int exponent = std::atoi(std::strchr(text, 'e') + 1);
    std::uint64_t mantissa = 0;
    for (const char* c = text; *c != 'e'; ++c)
      if (std::isdigit(static_cast<unsigned char>(*c))) mantissa = mantissa * 10 + (*c - '0');
    bool reads = ReadsBackAs(mantissa, exponent, value);
    if (!reads && rounded < value) {
      ++mantissa;
      if (mantissa == power * 10) {
        mantissa = power;
        ++exponent;
      }
      reads = ReadsBackAs(mantissa, exponent, value);
    }
    found = Trimmed(mantissa, exponent);
    if (reads) break;
  }
  return found;
}

/// Where a decimal stands against the float that a reader makes of it.
enum class ReadBack { kSameFloat, kOtherFloat, kOnMidpoint };

/// The fewest digits of a float from 10^-3 to 2^24 that is not a whole number, by exact double
/// arithmetic; false where a decimal lands on a midpoint between floats, which strtof decides.
bool ShortestDigitsExactly(float value, Decimal& found) {
  int binaryExponent = 0;
  const double fraction = std::frexp(static_cast<double>(value), &binaryExponent);
  const double significand = std::ldexp(fraction, kFloatBits);  // in [2^23, 2^24)
  binaryExponent -= kFloatBits;                                 // value = significand * 2^that
  // Below a power of two the floats stand half as far apart as above it.
  const bool narrowBelow = significand == std::ldexp(1.0, kFloatBits - 1);

  const double thousandfold = static_cast<double>(value) * kPowersOfTen[kExactLowestPower];
  int decimalExponent = -kExactLowestPower;  // of the value's first digit
  while (kPowersOfTen[decimalExponent + kExactLowestPower + 1] <= thousandfold) ++decimalExponent;

  for (int precision = 1; precision <= kMaxFloatDigits; ++precision) {
    // The decimals of this length are whole multiples of ten to -scale. With scale 0 or below
    // they are whole numbers, farther from a value that is not one than half its float spacing.
    const int scale = precision - 1 - decimalExponent;
    if (scale <= 0) continue;
    const double scaled = static_cast<double>(value) * kPowersOfTen[scale];
    // The bounds of the values that read back as `value`, scaled alike: halfway to each neighbour.
    const double fivefold = kPowersOfTen[scale] / std::ldexp(1.0, scale);  // five to the scale
    const double above = std::ldexp((2 * significand + 1) * fivefold, binaryExponent - 1 + scale);
    const double below =
        narrowBelow ? std::ldexp((4 * significand - 1) * fivefold, binaryExponent - 2 + scale)
                    : std::ldexp((2 * significand - 1) * fivefold, binaryExponent - 1 + scale);
    const auto readBack = [&](double decimal) {
      if (decimal == above || decimal == below) return ReadBack::kOnMidpoint;
      return decimal < above && decimal > below ? ReadBack::kSameFloat : ReadBack::kOtherFloat;
    };
    // Rounded to nearest, ties to even, as printf rounds.
    double nearest = std::floor(scaled);
    const double rest = scaled - nearest;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(nearest, 2) != 0)) ++nearest;
    ReadBack result = readBack(nearest);
    if (result == ReadBack::kOtherFloat && nearest < scaled) result = readBack(++nearest);
    if (result == ReadBack::kOnMidpoint) return false;
    if (result == ReadBack::kSameFloat) {
      const auto digits = static_cast<std::uint64_t>(nearest);
      const int count = DigitCount(digits);  // precision + 1 where rounding carried
      found = Trimmed(digits, count - 1 - scale);
      return true;
    }
  }
  return false;
}

/// The fewest decimal digits of a finite positive float.
Decimal ShortestDigits(float value) {
  // A whole number below 2^24: floats there are at most 1 apart, so its own digits (trailing
  // zeros left off) are the fewest that read back. The clock hand's angles are all such.
  if (value < kExactWholeBelow && value == std::trunc(value)) {
    const auto whole = static_cast<std::uint64_t>(value);
    return Trimmed(whole, DigitCount(whole) - 1);
  }
  Decimal found;
  if (value < kExactWholeBelow &&
      value >= 1.0f / static_cast<float>(kPowersOfTen[kExactLowestPower]) &&
      ShortestDigitsExactly(value, found)) {
    return found;
  }
  return ShortestDigitsByLibrary(value);
}

/// Appends `n`'s decimal digits at `out` and returns the end.
char* PutDigits(char* out, std::uint64_t n) {
  char reversed[20];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  while (count > 0) *out++ = reversed[--count];
  return out;
}

/// A finite float as text, fixed or scientific whichever is shorter, fixed on a tie; `out` holds
/// at least 32 characters (the scientific text has at most 15). Returns the end.
char* PutFloatText(char* out, float value) {
  if (std::signbit(value)) *out++ = '-';
  if (value == 0) {
    *out++ = '0';
    return out;
  }
  const float magnitude = std::fabs(value);
  const Decimal decimal = ShortestDigits(magnitude);
  char digits[20];
  const int n = static_cast<int>(PutDigits(digits, decimal.digits) - digits);
  const int e = decimal.exponent;

  char scientific[32];
  char* s = scientific;
  *s++ = digits[0];
  if (n > 1) {
    *s++ = '.';
    s = std::copy(digits + 1, digits + n, s);
  }
  *s++ = 'e';
  *s++ = e < 0 ? '-' : '+';
  if (std::abs(e) < 10) *s++ = '0';
  s = PutDigits(s, static_cast<std::uint64_t>(std::abs(e)));

  char fixed[64];  // at most "0." and 44 zeros before 9 digits, or the 39 digits of a whole float
  char* f = fixed;
  if (e >= n - 1) {
    // A whole number is written with its exact digits, as printf's %.0f would: below 2^24 they
    // are the shortest digits and their zeros, above it the float's own.
    if (magnitude < kExactWholeBelow) {
      f = std::copy(digits, digits + n, f);
      f = std::fill_n(f, e - n + 1, '0');
    } else {
      f += std::snprintf(fixed, sizeof fixed, "%.0f", static_cast<double>(magnitude));
    }
  } else if (e >= 0) {
    f = std::copy(digits, digits + e + 1, f);
    *f++ = '.';
    f = std::copy(digits + e + 1, digits + n, f);
  } else {
    *f++ = '0';
    *f++ = '.';
    f = std::fill_n(f, -e - 1, '0');
    f = std::copy(digits, digits + n, f);
  }
  return f - fixed <= s - scientific ? std::copy(fixed, f, out) : std::copy(scientific, s, out);
}

// ---- 2. Reading ------------------------------------------------------------------------------

constexpr std::uint64_t kExactIntegerBelow = std::uint64_t{1} << 53;  // every one a double
constexpr int kMostExactFractionDigits = 22;  // ten to the 22nd is the last exact power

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

// ---- 3. The fallbacks, and the standard library's conversions where it has them --------------

std::to_chars_result WriteFloatFallback(char* first, char* last, float value) {
  char text[64];
  char* end = text;
  if (std::isnan(value) || std::isinf(value)) {
    if (std::signbit(value)) *end++ = '-';
    end = std::copy_n(std::isnan(value) ? "nan" : "inf", 3, end);
  } else {
    end = PutFloatText(text, value);
  }
  const auto size = static_cast<size_t>(end - text);
  if (static_cast<size_t>(last - first) < size) return {last, std::errc::value_too_large};
  std::memcpy(first, text, size);
  return {first + size, std::errc{}};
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
  // The digits as one whole number, while it stays below 2^53, and how many follow the point.
  std::uint64_t whole = 0;
  bool wholeExact = true;
  int fractionDigits = 0;
  const auto take = [&](char digit) {
    nonZero |= digit != '0';
    ++digits;
    if (whole > (kExactIntegerBelow - 10) / 10) wholeExact = false;
    whole = whole * 10 + static_cast<std::uint64_t>(digit - '0');
  };
  for (; IsDigit(p, last); ++p) take(*p);
  if (p < last && *p == '.') {
    for (++p; IsDigit(p, last); ++p, ++fractionDigits) take(*p);
  }
  if (digits == 0) return {first, std::errc::invalid_argument};
  const bool exponent = p < last && (*p == 'e' || *p == 'E');
  if (!exponent && wholeExact && fractionDigits <= kMostExactFractionDigits) {
    // Both operands are doubles exactly, so the one division rounds the decimal correctly.
    const double read = static_cast<double>(whole) / kPowersOfTen[fractionDigits];
    value = negative ? -read : read;
    return {p, std::errc{}};
  }
  if (exponent) {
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
