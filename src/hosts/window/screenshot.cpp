// Screenshot. Implements: the player's pictures folder (operating_system.h), made when missing
// (never the current folder, which may be gone), a new file name per picture, the PNG of what the
// machine shows at 4:3 written under a temporary name and renamed, the reason when it could not be,
// and whether it was, for the recording.
#include "hosts/window/screenshot.h"

#include <ctime>
#include <optional>
#include <set>
#include <string>

#include "hosts/common/free_name.h"
#include "hosts/common/operating_system.h"
#include "hosts/common/output_file.h"
#include "hosts/common/png_writer.h"

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

namespace fs = std::filesystem;

namespace {

constexpr int kMostInASecond = 9999;  // screenshots named in the same second, at most

}  // namespace

fs::path PicturesFolder() {
  return PlayerPicturesFolder().path;
}

ShotResult NewScreenshotPath() {
  static std::set<fs::path> handedOut;  // named, perhaps not written yet
  ShotResult result;
  const fs::path folder = PicturesFolder();
  if (folder.empty()) {
    result.error = "no pictures folder (" + PlayerPicturesFolder().whyNone + ")";
    return result;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    result.error = "cannot make " + folder.string() + (ec ? ": " + ec.message() : "");
    return result;
  }
  const std::time_t t = std::time(nullptr);
  const std::tm local = LocalTime(t);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "korvelin-%Y%m%d-%H%M%S", &local);
  const auto named = [&](int n) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) of "-" + a string.
    std::string name = stamp;
    if (n != 1) name.append("-").append(std::to_string(n));
    return (folder / (name + ".png")).string();
  };
  const auto taken = [&](const std::string& path) {
    return fs::exists(path, ec) || handedOut.count(path) != 0;
  };
  const std::optional<std::string> path = FirstFreeName(kMostInASecond, named, taken);
  if (!path) {
    result.error = "no free name for a screenshot in " + folder.string();
    return result;
  }
  handedOut.insert(*path);
  result.path = *path;
  return result;
}

std::vector<ShotResult> SaveTakenShots(HostLink& link) {
  std::vector<ShotResult> results;
  for (;;) {
    Shot shot;
    {
      std::lock_guard<std::mutex> hold(link.lock);
      if (link.shots.empty()) break;
      shot = std::move(link.shots.front());
      link.shots.pop_front();
    }
    if (shot.error.empty()) shot.error = SaveScreenshot(shot.frame, shot.path);
    if (!shot.path.empty()) {
      std::lock_guard<std::mutex> hold(link.lock);
      link.shotOutcomes.push_back({shot.path.stem().string(), shot.error.empty()});
    }
    results.push_back({shot.path, shot.error});
  }
  return results;
}

std::string SaveScreenshot(const Frame& frame, const fs::path& path) {
  PngPalette palette{};
  for (std::size_t c = 0; c < palette.size(); ++c) palette[c] = frame.rgb[c];
  return WriteWholeFile(path.string(), [&](std::FILE* file) {
    return WritePagePng(file, frame.pixels, palette, kShotScaleX, kShotScaleY);
  });
}

}  // namespace hosts::window
