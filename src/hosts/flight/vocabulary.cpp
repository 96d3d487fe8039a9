/*
 * Looks up the format's words and bits by scanning short tables in order, so the first match wins.
 * Matching is exact, case included, and a miss comes back as an empty view or nothing, never as a
 * default.
 */
#include "hosts/flight/vocabulary.h"

namespace hosts::flight {

namespace {

constexpr std::string_view kOnWord = "on";
constexpr std::string_view kOffWord = "off";

}  // namespace

std::string_view WordOf(Command command) {
  for (const CommandWord& c : kCommandWords)
    if (c.command == command) return c.word;
  return {};
}

std::optional<int> BitOf(std::span<const BitWord> words, std::string_view word) {
  for (const BitWord& w : words)
    if (w.word == word) return w.bit;
  return std::nullopt;
}

std::string_view OnOffWord(bool on) {
  return on ? kOnWord : kOffWord;
}

std::optional<bool> OnOffOf(std::string_view word) {
  if (word == kOnWord) return true;
  if (word == kOffWord) return false;
  return std::nullopt;
}

}  // namespace hosts::flight
