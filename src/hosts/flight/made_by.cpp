/*
 * Joins a program's name, version and build id with single spaces, and cuts the name off again at
 * the first space.
 */
#include "hosts/flight/made_by.h"

#ifndef KORVELIN_VERSION
#define KORVELIN_VERSION "?"
#endif

namespace hosts::flight {

std::string MadeByWords(std::string_view program) {
  std::string words(program);
  words += ' ';
  words += KORVELIN_VERSION;
  words += ' ';
  words += kBuildId;
  return words;
}

// The result views `madeBy`'s own characters, so it must not outlive them; words without a space
// give an empty view.
std::string_view BuildOf(std::string_view madeBy) {
  const std::size_t space = madeBy.find(' ');
  return space == std::string_view::npos ? std::string_view() : madeBy.substr(space + 1);
}

}  // namespace hosts::flight
