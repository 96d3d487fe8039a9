// The one step that differs between builds of the PNG writer: encoding a picture of colour
// numbers. The native build encodes with libpng (png_encoder_libpng.cpp), the WebAssembly build
// without it (hosts/web/png_encoder_stored.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "hosts/common/png_writer.h"

namespace hosts {

/// The colour number (0 to 15) of the picture at (x, y).
using ColourAt = std::function<std::uint8_t(int x, int y)>;

/// Writes a width x height picture as an indexed PNG to `file`, each pixel enlarged to
/// scaleX x scaleY (both at least 1). Returns false when encoding or writing failed.
bool EncodeIndexedPng(std::FILE* file, int width, int height, const ColourAt& colourAt,
                      const PngPalette& palette, int scaleX, int scaleY);

}  // namespace hosts
