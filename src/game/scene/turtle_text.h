// Turtle command texts that carry a value, as the scene's drawings build them.
#pragma once

#include <string>
#include <string_view>

namespace scene {

/// `text` followed by `value` written out in full, so the turtle reads back the same float.
std::string WithNumber(std::string_view text, float value);

}  // namespace scene
