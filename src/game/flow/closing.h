// The closing screen: the only way out once the mouse test has passed.
#pragma once

#include <array>
#include <string_view>

namespace flow {

/// The 15 lines of the closing notice, printed from the top of the text screen.
extern const std::array<std::string_view, 15> kClosingNotice;

/// Stops the traps and the sound, shows the closing notice and ends the program (status 0).
[[noreturn]] void ClosingScreen();

}  // namespace flow
