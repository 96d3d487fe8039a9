// Outside input (a script's words, a path, an option's value) as a one-line message shows it.
#pragma once

#include <string>
#include <string_view>

namespace hosts {

/// `text` in single quotes, at most 80 characters of it, control characters, backslashes and
/// bytes that are not UTF-8 escaped (\n, \t, \\, \x1b), and so are the characters that print as
/// nothing but turn or hide the text around them, the format characters and the blank fillers
/// (\u202e, \ufeff, \u3164, \U000e0041); "..." after the closing quote when cut short. Safe to
/// print on a terminal whatever `text` holds.
std::string QuotedInput(std::string_view text);

/// A file's path the same way but whole up to 4096 characters (the longest path the system
/// takes), so that a message names the file.
std::string QuotedPath(std::string_view path);

/// `text` escaped the same way, without quotes and whole: for a message that already holds input
/// cut short (a command-line parser's).
std::string EscapedText(std::string_view text);

/// `text` escaped the same way, without quotes, at most `most` characters of it and "..." when
/// cut short: a note shown on one line whatever its length.
std::string ShortenedText(std::string_view text, std::size_t most);

}  // namespace hosts
