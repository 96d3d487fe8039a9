// Screenshot. Implements: the XDG pictures folder, made when missing (never the current folder,
// which may be gone), a new file name per picture, the PNG of what the machine shows at 4:3
// written under a temporary name and renamed, the reason when it could not be, and whether it
// was, for the recording.
#include "hosts/window/screenshot.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "hosts/common/free_name.h"
#include "hosts/common/output_file.h"
#include "hosts/common/png_writer.h"

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

namespace fs = std::filesystem;

constexpr int kMostInASecond = 9999;  // screenshots named in the same second, at most

std::string EnvOr(const char* name, const std::string& otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : otherwise;
}

/// A user-dirs value: "$HOME/Pictures" or an absolute path, in double quotes.
fs::path ExpandUserDir(std::string value, const std::string& home) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
  return value;
}

/// XDG_PICTURES_DIR from the user-dirs file, or an empty path.
fs::path FromUserDirsFile(const std::string& home) {
  const fs::path config = EnvOr("XDG_CONFIG_HOME", home + "/.config");
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return ExpandUserDir(line.substr(key.size()), home);
  }
  return {};
}

}  // namespace

fs::path PicturesFolder() {
  const std::string home = EnvOr("HOME", "");
  if (const std::string xdg = EnvOr("XDG_PICTURES_DIR", ""); !xdg.empty()) return xdg;
  if (home.empty()) return {};
  if (fs::path fromFile = FromUserDirsFile(home); !fromFile.empty()) return fromFile;
  return fs::path(home) / "Pictures";
}

ShotResult NewScreenshotPath() {
  static std::set<fs::path> handedOut;  // named, perhaps not written yet
  ShotResult result;
  const fs::path folder = PicturesFolder();
  if (folder.empty()) {
    result.error = "no pictures folder (neither XDG_PICTURES_DIR nor HOME is set)";
    return result;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    result.error = "cannot make " + folder.string() + (ec ? ": " + ec.message() : "");
    return result;
  }
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "korvelin-%Y%m%d-%H%M%S", &local);
  const auto named = [&](int n) {
    const std::string name = n == 1 ? std::string(stamp) : stamp + ("-" + std::to_string(n));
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
