// Numbers as a command line gives them: decimal, whatever their leading zeros ("0100" is 100),
// never octal or hexadecimal ("0x64" is no number), so that every program reads them alike.
#pragma once

#include <optional>
#include <string_view>

namespace hosts {

/// Decimal digits and nothing else as a whole number; nothing for any other text (a sign, a
/// space, "0x10", "1.5") or a number above `most`.
std::optional<long long> ParseWholeNumber(std::string_view text, long long most);

/// A decimal number of seconds: digits with an optional fraction and exponent ("90", "0.5",
/// "1e3"); nothing for any other text ("0x10", "inf", "nan", " 5", "-1").
std::optional<double> ParseDecimalSeconds(std::string_view text);

}  // namespace hosts
