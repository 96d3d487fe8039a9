// A page of the display in one colour: the ground a test draws on and then reads back.
#pragma once

#include <cstdint>

#include "platform/display.h"

namespace testing_support {

/// Every pixel of the page in `colour`.
inline platform::Page OneColourPage(std::uint8_t colour) {
  platform::Page page;
  for (auto& line : page) line.fill(colour);
  return page;
}

}  // namespace testing_support
