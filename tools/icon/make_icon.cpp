// korvelin-icon OUT [SIZE]: runs the program on a silent machine until its sprites are drawn and
// writes the evader as an icon (SIZE x SIZE, transparent sky; 128 by default): a PNG for the
// desktop, or, when OUT ends in .inc, the 0xAARRGGBB words the window sets as its own icon, or,
// when it ends in .ico, the Windows icon of the program with every size Windows shows (SIZE
// unused), each a PNG inside.
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/game.h"
#include "icon_art.h"
#include "platform/machine.h"
#include "platform/sound.h"

namespace {

/// Stops the machine as soon as the sprites are finished (the cockpit comes next).
class IconHost final : public platform::Host {
 public:
  platform::Cycles Service(platform::Cycles) override { return platform::kNever; }
  // Acts on entry to the phase, before any of its work, and so ends the run that main started with
  // RunProgram.
  void PhaseEntered(std::string_view name) override {
    if (name == flow::phase::kBuildCockpit) platform::StopMachine();
  }
};

bool WriteArgbInclude(const std::string& path, const std::vector<std::uint32_t>& argb, int size) {
  // The deleter closes the file on every return; unique_ptr does not call it for a null pointer,
  // so a failed open is harmless.
  const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "w"), &std::fclose);
  if (!file) return false;
  std::fprintf(file.get(), "// Drawn by korvelin-icon from the evader sprite: %d x %d words.\n",
               size, size);
  // Eight words to a line, each followed by a comma and with no braces, so the text can be
  // included inside an array's initialiser.
  for (std::size_t i = 0; i < argb.size(); ++i)
    std::fprintf(file.get(), "0x%08xu,%s", argb[i], i % 8 == 7 ? "\n" : " ");
  // The deleter throws away what fclose returns, so the flush is done here, where a failure to
  // write the last buffered bytes can still be reported.
  return std::fflush(file.get()) == 0;
}

/// The sizes in a Windows icon: the small icons, the desktop's, and Explorer's largest.
constexpr int kWindowsIconSizes[] = {16, 20, 24, 32, 40, 48, 64, 128, 256};

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<png_byte>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

/// The icon as an RGBA PNG file's bytes; empty when libpng failed.
std::vector<png_byte> RgbaPng(const std::vector<std::uint32_t>& argb, int size) {
  std::vector<png_byte> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return {};
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row(static_cast<std::size_t>(size) * 4);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &bytes, AppendBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::uint32_t p = argb[static_cast<std::size_t>(y) * size + x];
      png_byte* out = &row[static_cast<std::size_t>(x) * 4];
      out[0] = static_cast<png_byte>(p >> 16);
      out[1] = static_cast<png_byte>(p >> 8);
      out[2] = static_cast<png_byte>(p);
      out[3] = static_cast<png_byte>(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

bool WriteBytes(const std::string& path, const std::vector<png_byte>& bytes) {
  const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  return file && !bytes.empty() &&
         std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
         std::fflush(file.get()) == 0;
}

/// Appends `value` as `count` little-endian bytes.
void PutLittleEndian(std::vector<png_byte>& out, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<png_byte>(value >> (8 * i)));
}

/// A Windows icon file: its header, one directory entry a size, then each size's PNG. The
/// entry's width and height are bytes, 0 standing for 256.
std::vector<png_byte> WindowsIcon(const platform::Image& evader, const std::uint32_t (&rgb)[16]) {
  constexpr int kHeaderBytes = 6, kEntryBytes = 16, kIcon = 1;
  constexpr int kCount = static_cast<int>(std::size(kWindowsIconSizes));
  std::vector<png_byte> out, images;
  PutLittleEndian(out, 0, 2);
  PutLittleEndian(out, kIcon, 2);
  PutLittleEndian(out, kCount, 2);
  for (const int size : kWindowsIconSizes) {
    const std::vector<png_byte> png = RgbaPng(hosts::window::SpriteIcon(evader, size, rgb), size);
    if (png.empty()) return {};
    out.push_back(static_cast<png_byte>(size % 256));
    out.push_back(static_cast<png_byte>(size % 256));
    PutLittleEndian(out, 0, 2);   // no palette, reserved
    PutLittleEndian(out, 1, 2);   // colour planes
    PutLittleEndian(out, 32, 2);  // bits a pixel
    PutLittleEndian(out, static_cast<std::uint32_t>(png.size()), 4);
    PutLittleEndian(
        out, static_cast<std::uint32_t>(kHeaderBytes + kEntryBytes * kCount + images.size()), 4);
    images.insert(images.end(), png.begin(), png.end());
  }
  out.insert(out.end(), images.begin(), images.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: korvelin-icon OUT.png|OUT.inc|OUT.ico [SIZE]\n");
    return 2;
  }
  const int size = argc == 3 ? std::atoi(argv[2]) : 128;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "korvelin-icon: SIZE must be 16 to 1024\n");
    return 2;
  }
  IconHost host;
  platform::SetSoundRendering(false);
  platform::StartMachine(host, platform::MachineConfig{});
  platform::RunProgram(flow::Program);
  if (flow::EvaderImage().width == 0) {
    std::fprintf(stderr, "korvelin-icon: the program drew no evader\n");
    return 1;
  }
  std::uint32_t rgb[16];
  for (int c = 0; c < 16; ++c) rgb[c] = platform::PaletteRgb(c);
  const auto pixels = hosts::window::SpriteIcon(flow::EvaderImage(), size, rgb);
  const std::string out = argv[1];
  bool written = false;
  if (out.ends_with(".inc")) {
    written = WriteArgbInclude(out, pixels, size);
  } else if (out.ends_with(".ico")) {
    written = WriteBytes(out, WindowsIcon(flow::EvaderImage(), rgb));
  } else {
    written = WriteBytes(out, RgbaPng(pixels, size));
  }
  if (!written) {
    std::fprintf(stderr, "korvelin-icon: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
