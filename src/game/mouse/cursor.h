// The menu cursor: a small jet, nose up, kept as 32 text rows of "0"/"1" and packed for the driver.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/mouse_driver.h"

namespace mouse {

/// rows = the 512-character shape (16 screen-mask rows, then 16 cursor-mask rows); hot spot 7, 1.
void BuildCursor(std::string& rows, std::int16_t& hotX, std::int16_t& hotY);
/// Packs the shape and hot spot into a cursor record; a rows text not 512 long packs zero masks.
void PackCursor(const std::string& rows, std::int16_t hotX, std::int16_t hotY,
                platform::CursorRecord& record);
/// Sixteen "0"/"1" characters (padded on the left, or only the last 16) as a word, bit 15 first.
std::int16_t BitsToWord(std::string_view text);

}  // namespace mouse
