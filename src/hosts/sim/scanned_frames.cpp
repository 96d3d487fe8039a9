// Scanned frames. Implements: the interval, the folder made on first use, one .pix (200 lines of
// 640 hexadecimal digits, the colours shown) and one .png (640x200, standard palette) a picture,
// a picture the same as the last one written left out.
#include "hosts/sim/scanned_frames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "hosts/common/output_file.h"
#include "hosts/common/png_writer.h"
#include "hosts/common/quoted_input.h"

namespace hosts::sim {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

// Rounds to the nearest cycle rather than cutting off, so a decimal time whose product lands just
// under a whole cycle does not lose one.
Cycles CyclesAt(double seconds) {
  return static_cast<Cycles>(std::llround(seconds * static_cast<double>(kCyclesPerSecond)));
}

std::string PixOf(const Page& page) {
  std::string pix;
  pix.reserve(static_cast<std::size_t>(kScreenWidth + 1) * kScreenHeight);
  for (const auto& row : page) {
    // The mask keeps the index within the sixteen digits whatever the byte holds.
    for (const std::uint8_t c : row) pix += "0123456789abcdef"[c & 15];
    pix += '\n';
  }
  return pix;
}

}  // namespace

ScannedFrames::ScannedFrames(double fromSeconds, double toSeconds, std::string dir)
    : from_(CyclesAt(fromSeconds)), to_(CyclesAt(toSeconds)), dir_(std::move(dir)) {}

std::string ScannedFrames::Take(const ScannedPicture& picture) {
  if (dir_.empty()) return "";
  // The start is rounded up and the end down, so only refreshes that begin inside the interval
  // count. With a refresh of 10 cycles, 25 to 47 gives refreshes 3 and 4, starting at 30 and 40.
  const std::int64_t firstWanted = (from_ + kRefreshCycles - 1) / kRefreshCycles;
  const std::int64_t lastWanted = to_ / kRefreshCycles;
  // A picture stands for `repeats` refreshes in a row. One at refresh 5 with 4 repeats covers 5 to
  // 8; if 7 is the first wanted, its file is numbered 7.
  const std::int64_t first = std::max(picture.refresh, firstWanted);
  if (first > lastWanted || first > picture.refresh + picture.repeats - 1) return "";
  if (lastWritten_ && *lastWritten_ == picture.pixels) return "";
  namespace fs = std::filesystem;
  // Set only on success, so a folder that could not be made is tried again at the next wanted
  // picture.
  if (!madeDir_) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) return "cannot make folder " + QuotedPath(dir_) + ": " + ec.message();
    madeDir_ = true;
  }
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06lld", static_cast<long long>(first));
  std::string error = WriteScannedPicture((fs::path(dir_) / name).string(), picture);
  if (!error.empty()) return error;
  // Reached only after both files are written, so a picture that failed is never taken for the
  // last one written.
  if (!lastWritten_) lastWritten_ = std::make_unique<Page>();
  *lastWritten_ = picture.pixels;
  return "";
}

std::string WriteScannedPicture(const std::string& base, const ScannedPicture& picture) {
  PngPalette palette{};
  for (int c = 0; c < 16; ++c) palette[static_cast<std::size_t>(c)] = PaletteRgb(c);
  std::string error = WriteWholeFile(
      base + ".png", [&](std::FILE* file) { return WritePagePng(file, picture.pixels, palette); });
  if (!error.empty()) return error;
  const std::string pix = PixOf(picture.pixels);
  return WriteWholeFile(base + ".pix", [&pix](std::FILE* file) {
    return std::fwrite(pix.data(), 1, pix.size(), file) == pix.size();
  });
}

}  // namespace hosts::sim
