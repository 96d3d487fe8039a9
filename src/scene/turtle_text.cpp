/*
 * Appends a float to a text in the shortest form that reads back unchanged, so 20 gives "20".
 */
#include "scene/turtle_text.h"

#include <array>
#include <charconv>

namespace scene {

std::string WithNumber(std::string_view text, float value) {
  std::array<char, 32> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  std::string out(text);
  out.append(digits.data(), result.ptr);
  return out;
}

}  // namespace scene
