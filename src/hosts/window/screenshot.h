// Ctrl+F5: the picture the window shows, saved as a PNG at its 4:3 shape.
#pragma once

#include <filesystem>
#include <string>

#include "hosts/window/host_link.h"

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

/// Each screen pixel becomes 5 x 12 picture pixels: 640x200 at exactly 4:3 (3200x2400).
inline constexpr int kShotScaleX = 5;
inline constexpr int kShotScaleY = 12;

/// The user's pictures folder (XDG_PICTURES_DIR, then the user-dirs file, then ~/Pictures when it
/// exists), or the current folder when there is none.
std::filesystem::path PicturesFolder();

/// Writes `frame` into the pictures folder under a new time-stamped name. Returns the file's path,
/// or an empty path when it could not be written.
std::filesystem::path SaveScreenshot(const Frame& frame);

}  // namespace hosts::window
