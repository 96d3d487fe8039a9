/*
 * Turns a page of colour numbers or a captured image into an indexed PNG. The stream forms wrap
 * the picture in a lambda that gives the colour number at (x, y) and pass it to EncodeIndexedPng
 * with size, palette and scales. The path forms call the stream forms from the callback they hand
 * to WriteWholeFile.
 */
#include "hosts/common/png_writer.h"

#include <cassert>
#include <cstdio>
#include <vector>

#include "hosts/common/output_file.h"
#include "hosts/common/png_encoder.h"

namespace hosts {

using namespace platform;  // a host speaks the machine's terms throughout

PngPalette ShownPalette() {
  PngPalette palette{};
  for (int c = 0; c < 16; ++c) palette[static_cast<size_t>(c)] = ShownRgb(c);
  return palette;
}

bool WritePagePng(std::FILE* file, const Page& page, const PngPalette& palette, int scaleX,
                  int scaleY) {
  // A page is indexed row first, hence y before x.
  const auto colourAt = [&page](int x, int y) { return page[y][x]; };
  return EncodeIndexedPng(file, kScreenWidth, kScreenHeight, colourAt, palette, scaleX, scaleY);
}

bool WriteImagePng(std::FILE* file, const Image& image, const PngPalette& palette, int scaleX,
                   int scaleY) {
  if (image.width <= 0 || image.height <= 0) return false;
  const auto colourAt = [&image](int x, int y) { return image.at(x, y); };
  return EncodeIndexedPng(file, image.width, image.height, colourAt, palette, scaleX, scaleY);
}

bool WritePagePng(const std::string& path, const Page& page, const PngPalette& palette, int scaleX,
                  int scaleY) {
  const auto fill = [&](std::FILE* file) {
    return WritePagePng(file, page, palette, scaleX, scaleY);
  };
  return WriteWholeFile(path, fill).empty();
}

bool WriteImagePng(const std::string& path, const Image& image, const PngPalette& palette,
                   int scaleX, int scaleY) {
  // Tested before WriteWholeFile is called, so an image without pixels is refused before `path` is
  // handed on.
  if (image.width <= 0 || image.height <= 0) return false;
  const auto fill = [&](std::FILE* file) {
    return WriteImagePng(file, image, palette, scaleX, scaleY);
  };
  return WriteWholeFile(path, fill).empty();
}

}  // namespace hosts
