// Ctrl+F5: the picture the window shows, saved as a PNG at its 4:3 shape.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "hosts/window/host_link.h"

namespace hosts::window {

/// Each screen pixel becomes 5 x 12 picture pixels: 640x200 at exactly 4:3 (3200x2400).
inline constexpr int kShotScaleX = 5;
inline constexpr int kShotScaleY = 12;

/// The user's pictures folder: XDG_PICTURES_DIR, then the user-dirs file's, then ~/Pictures (on
/// Windows its Pictures folder). Empty when none can be named (no HOME either); never the
/// current folder.
std::filesystem::path PicturesFolder();

/// A screenshot's file: the name it was given (NewScreenshotPath), then whether the file was
/// written under it (SaveTakenShots).
struct ShotResult {
  std::filesystem::path path;  // the file's name in the pictures folder; empty when none was made
  std::string error;           // why there is no name, or why the file was not written, else ""
};

/// A new time-stamped name in the pictures folder (made when missing),
/// "korvelin-YYYYMMDD-HHMMSS[-N].png", taken by no file nor handed out before in this process;
/// or why there is none. Called by the machine thread when it takes the picture.
ShotResult NewScreenshotPath();

/// Writes `frame` at `path` at 4:3 through a temporary file renamed into place, so a failed
/// write leaves no partial file. Returns why it was not written, or "".
std::string SaveScreenshot(const Frame& frame, const std::filesystem::path& path);

/// Saves the screenshots the machine has taken since the last call (on the window's thread),
/// leaves in `link` whether each was saved, for the recording, and returns what became of each.
std::vector<ShotResult> SaveTakenShots(HostLink& link);

}  // namespace hosts::window
