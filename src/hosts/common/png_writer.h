// Writing a page of colour numbers as a PNG: headless snapshots and windowed screenshots.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/display.h"

namespace hosts {

/// The RGB (0xRRGGBB) that each of the 16 colour numbers is written as.
using PngPalette = std::array<std::uint32_t, 16>;

/// The palette of the picture as the player sees it now (ShownRgb of every colour number).
PngPalette ShownPalette();

/// Writes `page` to `path` as an indexed PNG, each pixel enlarged to scaleX x scaleY, under a
/// temporary name renamed into place. Returns false when the file cannot be written.
bool WritePagePng(const std::string& path, const platform::Page& page, const PngPalette& palette,
                  int scaleX = 1, int scaleY = 1);

/// Writes a captured image to `path` the same way.
bool WriteImagePng(const std::string& path, const platform::Image& image, const PngPalette& palette,
                   int scaleX = 1, int scaleY = 1);

/// The same two written to an open stream; false when a write failed.
bool WritePagePng(std::FILE* file, const platform::Page& page, const PngPalette& palette,
                  int scaleX = 1, int scaleY = 1);
bool WriteImagePng(std::FILE* file, const platform::Image& image, const PngPalette& palette,
                   int scaleX = 1, int scaleY = 1);

}  // namespace hosts
