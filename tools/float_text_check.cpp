// The float text fallbacks held against the standard library's <charconv> over 22 million
// floats: every 97th bit pattern of the positive finite floats, each written by both (the
// fallback's text must be the same), read back by both from the shortest text and from a longer
// fixed text (the same double, bit for bit). Too long for the test suite, which sweeps fewer;
// run by hand after a change to platform/float_text.cpp (built beside the benchmarks):
//   build-release/float_text_check [STRIDE]
#include <bit>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/float_text.h"

namespace {

constexpr std::uint32_t kDefaultStride = 97;
constexpr std::uint32_t kInfinityBits = 0x7F800000u;
constexpr int kShownDifferences = 10;

int differences = 0;

void Report(std::uint32_t bits, std::string_view what, std::string_view standard,
            std::string_view fallback) {
  if (++differences > kShownDifferences) return;
  std::printf("float bits %08" PRIx32 ": %.*s: standard \"%.*s\", fallback \"%.*s\"\n", bits,
              static_cast<int>(what.size()), what.data(), static_cast<int>(standard.size()),
              standard.data(), static_cast<int>(fallback.size()), fallback.data());
}

void CheckRead(std::uint32_t bits, std::string_view text) {
  double standard = 0, fallback = 0;
  const char* end = text.data() + text.size();
  const auto a = std::from_chars(text.data(), end, standard, std::chars_format::general);
  const auto b = platform::ReadDoubleFallback(text.data(), end, fallback);
  if (a.ec != b.ec || a.ptr != b.ptr ||
      std::bit_cast<std::uint64_t>(standard) != std::bit_cast<std::uint64_t>(fallback)) {
    char values[64];
    std::snprintf(values, sizeof values, "%a / %a", standard, fallback);
    Report(bits, "read", text, values);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t stride =
      argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : kDefaultStride;
  if (stride == 0) {
    std::fprintf(stderr, "usage: float_text_check [STRIDE]   (STRIDE > 0, default %" PRIu32 ")\n",
                 kDefaultStride);
    return 2;
  }
  std::uint64_t floats = 0;
  for (std::uint32_t bits = 1; bits < kInfinityBits; bits += stride, ++floats) {
    const float value = std::bit_cast<float>(bits);
    char standard[64], fallback[64];
    const auto a = std::to_chars(standard, standard + sizeof standard, value);
    const auto b = platform::WriteFloatFallback(fallback, fallback + sizeof fallback, value);
    const std::string_view standardText(standard, static_cast<size_t>(a.ptr - standard));
    const std::string_view fallbackText(fallback, static_cast<size_t>(b.ptr - fallback));
    if (standardText != fallbackText) Report(bits, "written", standardText, fallbackText);
    CheckRead(bits, standardText);
    // A text of more digits than the shortest, without an exponent, where the value allows.
    if (value < 1e15f) {
      char longer[64];
      const int n = std::snprintf(longer, sizeof longer, "%.*f", value < 1 ? 12 : 6,
                                  static_cast<double>(value));
      CheckRead(bits, std::string_view(longer, static_cast<size_t>(n)));
    }
  }
  std::printf("float_text_check: %" PRIu64 " floats (every %" PRIu32
              "th), each written and read back twice: %d differences\n",
              floats, stride, differences);
  return differences == 0 ? 0 : 1;
}
