// The turtle's number texts: the fallback writer and reader held against the standard library's
// <charconv> over a sweep of floats and a table of texts.
#include "platform/float_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string Written(float value, bool fallback) {
  char text[64];
  const auto r = fallback ? platform::WriteFloatFallback(text, text + sizeof text, value)
                          : std::to_chars(text, text + sizeof text, value);
  EXPECT_EQ(r.ec, std::errc{});
  return std::string(text, r.ptr);
}

void ExpectSameText(float value) {
  const std::string standard = Written(value, false);
  const std::string fallback = Written(value, true);
  ASSERT_EQ(fallback, standard) << "float bits " << std::hex << std::bit_cast<std::uint32_t>(value);
  double back = 0;
  const auto r =
      platform::ReadDoubleFallback(fallback.data(), fallback.data() + fallback.size(), back);
  if (std::isfinite(value)) {
    ASSERT_EQ(r.ptr, fallback.data() + fallback.size()) << fallback;
    ASSERT_EQ(static_cast<float>(back), value) << fallback;
  }
}

TEST(FloatTextTest, WriterMatchesTheStandardLibraryOverASweepOfFloats) {
  // Every 40009th bit pattern of the positive floats (both signs by the table below), all the
  // powers of two (where the spacing below a float is half that above), and their neighbours.
  for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 40009) {
    ExpectSameText(std::bit_cast<float>(bits));
  }
  for (int n = -100000; n <= 100000; n += 7) ExpectSameText(static_cast<float>(n));
  for (float p = 1; p < 1e30f; p *= 10) {
    ExpectSameText(p);
    ExpectSameText(std::nextafter(p, 0.0f));
  }
  for (int e = -149; e <= 127; ++e) {
    const float p = std::ldexp(1.0f, e);
    ExpectSameText(p);
    ExpectSameText(std::nextafter(p, 0.0f));
    ExpectSameText(std::nextafter(p, std::numeric_limits<float>::infinity()));
  }
}

TEST(FloatTextTest, WriterMatchesTheStandardLibraryFromAThousandthTo2To24) {
  // The range written by exact double arithmetic, where the game's angles and lengths are: every
  // 997th float of it, the values the game's random sequence makes, and the range's edges.
  const std::uint32_t lowest = std::bit_cast<std::uint32_t>(1e-3f);
  const std::uint32_t highest = std::bit_cast<std::uint32_t>(16777216.0f);
  for (std::uint32_t bits = lowest - 3; bits <= highest + 3; bits += 997) {
    ExpectSameText(std::bit_cast<float>(bits));
  }
  for (std::uint32_t bits : {lowest - 1, lowest, lowest + 1, highest - 1, highest, highest + 1}) {
    ExpectSameText(std::bit_cast<float>(bits));
  }
  std::uint32_t x = 0x50000;  // the game's Random, as it starts
  for (int i = 0; i < 20000; ++i) {
    x = (x * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    const float random = static_cast<float>(x) / 16777216.0f;
    for (float scale : {360.0f, 40.0f, 30.0f}) ExpectSameText(random * scale);
  }
}

TEST(FloatTextTest, WriterMatchesTheStandardLibraryOnChosenValues) {
  const float values[] = {0.0f,
                          -0.0f,
                          1.0f,
                          -1.0f,
                          0.5f,
                          10.0f,
                          100.0f,
                          1e10f,
                          123456792,
                          1e-5f,
                          0.001f,
                          -6.0f,
                          22.5f,
                          0.1f,
                          3.6f,
                          -352.8f,
                          1e38f,
                          1e-45f,
                          1e-7f,
                          12345678,
                          65536,
                          1e15f,
                          1e16f,
                          0.0001f,
                          360.0f,
                          -0.25f,
                          99999.0f,
                          100000.0f,
                          -100000.0f,
                          16777215.0f,
                          9.9999995f,
                          0.0009999999f,
                          359.99997f,
                          0.00390625f,
                          4194304.5f,
                          8388607.5f,
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  for (float v : values) ExpectSameText(v);
  char small[3];
  EXPECT_EQ(platform::WriteFloatFallback(small, small + sizeof small, 1234.0f).ec,
            std::errc::value_too_large);
}

TEST(FloatTextTest, ReaderMatchesTheStandardLibraryOnATableOfTexts) {
  const std::vector<std::string> texts = {
      "0", "-0", "8", "-6", "22.5", "1e+10", "1.5e-05", "12.", ".5", "-.25", "1e", "1e+", "2E3x",
      "7.e2", "C10", "", "-", ".", "+5", " 5", "1e400", "-1e400", "1e-400", "inf", "-INF",
      "infinity", "nan", "nan(1)x", "0x1p3", "00012.50", "4.9e-324",
      // Where both the digits and the power of ten are exact doubles, and just past it.
      "9007199254740991", "9007199254740993", "18014398509481985", "0.0000000000000000000001",
      "0.00000000000000000000001", "0.1000000000000000055511151231257827", "123.456", "-0.000",
      "-359.99997", "0000000000000000000000012.5", "1.2345678901234567890", "22.381087891158290",
      "2193.5583556889675"};
  for (const std::string& t : texts) {
    double standard = 99, fallback = 99;
    const char* end = t.data() + t.size();
    const auto a = std::from_chars(t.data(), end, standard, std::chars_format::general);
    const auto b = platform::ReadDoubleFallback(t.data(), end, fallback);
    EXPECT_EQ(b.ec, a.ec) << '"' << t << '"';
    EXPECT_EQ(b.ptr - t.data(), a.ptr - t.data()) << '"' << t << '"';
    if (a.ec == std::errc{} && !std::isnan(standard)) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(fallback), std::bit_cast<std::uint64_t>(standard))
          << '"' << t << '"';
    }
  }
}

}  // namespace
