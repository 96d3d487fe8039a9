// Screenshot. Implements: the XDG pictures folder (or the current one), a new file name per
// picture, the PNG of what the window shows at 4:3.
#include "hosts/window/screenshot.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "hosts/common/png_writer.h"

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

namespace fs = std::filesystem;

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

bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

}  // namespace

fs::path PicturesFolder() {
  const std::string home = EnvOr("HOME", "");
  const fs::path candidates[] = {
      EnvOr("XDG_PICTURES_DIR", ""),
      home.empty() ? fs::path() : FromUserDirsFile(home),
      home.empty() ? fs::path() : fs::path(home) / "Pictures",
  };
  for (const fs::path& p : candidates) {
    if (IsFolder(p)) return p;
  }
  return fs::current_path();
}

fs::path SaveScreenshot(const Frame& frame) {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "korvelin-%Y%m%d-%H%M%S", &local);
  const fs::path folder = PicturesFolder();
  fs::path path = folder / (std::string(stamp) + ".png");
  std::error_code ec;
  for (int n = 2; fs::exists(path, ec); ++n) {
    path = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  }
  PngPalette palette{};
  for (std::size_t c = 0; c < palette.size(); ++c) palette[c] = frame.rgb[c];
  if (!WritePagePng(path.string(), frame.pixels, palette, kShotScaleX, kShotScaleY)) return {};
  return path;
}

}  // namespace hosts::window
