/*
 * Appends a float's digits to a turtle command, copying only the characters written, as the
 * buffer's length varies in use.
 */
#include "game/scene/turtle_text.h"

#include <array>

#include "platform/float_text.h"

namespace scene {

std::string WithNumber(std::string_view text, float value) {
  std::array<char, 32> digits{};
  const auto result = platform::WriteFloat(digits.data(), digits.data() + digits.size(), value);
  std::string out(text);
  out.append(digits.data(), result.ptr);
  return out;
}

}  // namespace scene
