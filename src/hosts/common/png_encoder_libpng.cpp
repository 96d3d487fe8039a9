// The PNG encoder on libpng: indexed, 16 colours, zlib-compressed.
#include <png.h>

#include <array>
#include <cassert>
#include <cstdio>
#include <vector>

#include "hosts/common/png_encoder.h"

namespace hosts {

namespace {

// libpng's own handlers print to standard error; the caller reports a failure in its own words.
[[noreturn]] void QuietError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void QuietWarning(png_structp, png_const_charp) {}

}  // namespace

bool EncodeIndexedPng(std::FILE* file, int width, int height, const ColourAt& colourAt,
                      const PngPalette& palette, int scaleX, int scaleY) {
  assert(scaleX >= 1 && scaleY >= 1);
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // Declared before setjmp so that a longjmp back here leaves nothing half-built.
  std::vector<png_byte> row(static_cast<size_t>(width) * scaleX);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width * scaleX),
               static_cast<png_uint_32>(height * scaleY), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, 16> colours{};
  for (size_t c = 0; c < colours.size(); ++c) {
    colours[c] = {static_cast<png_byte>(palette[c] >> 16), static_cast<png_byte>(palette[c] >> 8),
                  static_cast<png_byte>(palette[c])};
  }
  png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const png_byte colour = colourAt(x, y) & 0x0F;
      for (int i = 0; i < scaleX; ++i) row[static_cast<size_t>(x * scaleX + i)] = colour;
    }
    for (int i = 0; i < scaleY; ++i) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::ferror(file) == 0;
}

}  // namespace hosts
