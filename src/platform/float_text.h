// Numbers as text for the turtle's command strings: a float written in full and a decimal read
// back. The standard library's <charconv> does both where it has them; where it lacks them (the
// C++ library of the WebAssembly build) an exact fallback does the same, in double arithmetic
// for the numbers the game writes and reads, on the C library for the rest.
#pragma once

#include <charconv>

namespace platform {

/// Writes `value` as std::to_chars(first, last, value) does: the fewest digits that read back as
/// the same float, fixed or scientific ("1e+10") whichever is shorter, fixed on a tie.
std::to_chars_result WriteFloat(char* first, char* last, float value);

/// Reads a decimal number as std::from_chars(first, last, value, std::chars_format::general)
/// does: digits with an optional point and exponent, an optional leading '-', no '+', no blanks.
std::from_chars_result ReadDouble(const char* first, const char* last, double& value);

/// The fallbacks themselves, built everywhere so that tests can hold them against the standard
/// library where it has the conversions.
std::to_chars_result WriteFloatFallback(char* first, char* last, float value);
std::from_chars_result ReadDoubleFallback(const char* first, const char* last, double& value);

}  // namespace platform
