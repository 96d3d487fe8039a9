// The display's scan: each row taken at the moment a 60 Hz scan passes it, from the visual page,
// cursor and background as they are then; pictures that cannot differ reported once; off, it
// reports nothing.
#include "platform/scan.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine_fixture.h"
#include "platform/display.h"
#include "platform/mouse_driver.h"

namespace {

using platform::Cycles;
using platform::kRefreshCycles;
using platform::LineOffset;
using platform::ScannedPicture;

class ScanTest : public testing_support::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    host.onScan = [this](const ScannedPicture& p) { pictures.push_back(p); };
    platform::SetGraphicsScreen(0, 0);
    platform::SetColours(8, 9);
    platform::SetScanning(true);
    first = (platform::Now() + kRefreshCycles - 1) / kRefreshCycles;
  }
  void TearDown() override { platform::SetScanning(false); }

  /// Lets emulated time run to `when` (never backwards).
  static void RunTo(Cycles when) {
    ASSERT_GE(when, platform::Now());
    platform::Charge(when - platform::Now());
  }
  /// The moment the scan reads `line` of refresh `first + refresh`.
  Cycles At(int refresh, int line) const {
    return (first + refresh) * kRefreshCycles + LineOffset(line);
  }
  /// Runs to the end of refresh `first + refresh` and catches the scan up.
  void Finish(int refresh) {
    RunTo(At(refresh + 1, 0) - 1);
    platform::ScanUpTo(platform::Now());
  }

  std::vector<ScannedPicture> pictures;  // every one completed
  std::int64_t first = 0;                // the first refresh scanned
};

TEST_F(ScanTest, LinesAre63_6MicrosecondsAndAVisibleRefreshIs200Of262) {
  EXPECT_EQ(kRefreshCycles, 800000);
  EXPECT_NEAR(platform::SecondsOf(LineOffset(1)) * 1e6, 63.6, 0.05);
  EXPECT_EQ(LineOffset(platform::kScanLines), kRefreshCycles);
}

TEST_F(ScanTest, ABackgroundChangeShowsFromTheRowAfterTheLineItHappenedOn) {
  struct {
    int line;         // the change happens at the moment this line is read
    int firstNewRow;  // in the picture of that refresh; 200: none
  } cases[] = {{0, 1}, {99, 100}, {198, 199}, {199, 200}, {230, 200}};
  for (const auto& c : cases) {
    pictures.clear();
    const int refresh = static_cast<int>(platform::Now() / kRefreshCycles - first) + 1;
    platform::SetColours(8, 9);
    RunTo(At(refresh, c.line));
    platform::SetColours(8, 15);
    Finish(refresh);
    ASSERT_FALSE(pictures.empty()) << c.line;
    const ScannedPicture& p = pictures.back();
    EXPECT_EQ(p.refresh, first + refresh);
    for (int y = 0; y < platform::kScreenHeight; ++y) {
      ASSERT_EQ(p.pixels[y][5], y < c.firstNewRow ? 9 : 15)
          << "change at line " << c.line << ", row " << y;
    }
    Finish(refresh + 1);
    EXPECT_EQ(pictures.back().pixels[0][5], 15) << "the next refresh is all new";
  }
}

TEST_F(ScanTest, ADrawingThatLivesAMillisecondShowsOnlyInTheRowsScannedMeanwhile) {
  // A vertical line down the whole screen, drawn just after line 50 is read and erased just after
  // line 66: 1.07 ms.
  RunTo(At(0, 50) + 1);
  platform::DrawLine({10, 0}, {10, 199}, 8);
  RunTo(At(0, 66) + 1);
  platform::DrawLine({10, 0}, {10, 199}, 0);
  Finish(0);
  ASSERT_EQ(pictures.size(), 1u);
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    EXPECT_EQ(pictures[0].pixels[y][10], y >= 51 && y <= 66 ? 8 : 9) << "row " << y;
  }
  Finish(1);
  EXPECT_EQ(pictures.back().pixels[60][10], 9) << "gone from the next picture";
}

TEST_F(ScanTest, APutShowsRowByRowAsItGoes) {
  // 100 rows of 640 pixels at 4.5 us a pixel: 288 ms, so a scan passes it many times.
  platform::Image block;
  block.width = 640;
  block.height = 100;
  block.pixels.assign(640 * 100, 4);
  block.storeWords = platform::ImageStoreWords(640, 100);
  RunTo(At(0, 0));
  platform::PutImage({0, 50}, block, platform::PutMode::Pset);
  Finish(18);
  bool partial = false;
  for (const ScannedPicture& p : pictures) {
    int red = 0;
    for (int y = 50; y < 150; ++y) red += p.pixels[y][320] == 4;
    partial = partial || (red > 0 && red < 100);
  }
  EXPECT_TRUE(partial) << "some picture shows the put part done";
  EXPECT_EQ(pictures.back().pixels[149][320], 4);
}

TEST_F(ScanTest, RefreshesWithNothingChangedAreReportedOnceWithTheirCount) {
  platform::SetPixel({3, 3}, 4);
  Finish(0);
  pictures.clear();
  RunTo(At(10, 0) - 1);
  platform::SetPixel({3, 3}, 2);  // refreshes 1-9 were all as refresh 0 left it
  Finish(10);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].refresh, first + 1);
  EXPECT_EQ(pictures[0].repeats, 9);
  EXPECT_EQ(pictures[0].pixels[3][3], 4);
  EXPECT_EQ(pictures[1].refresh, first + 10);
  EXPECT_EQ(pictures[1].repeats, 1);
  EXPECT_EQ(pictures[1].pixels[3][3], 2);
  EXPECT_EQ(platform::LastScan().refresh, first + 10);
}

TEST_F(ScanTest, TheCursorIsScannedOnGraphicsOnlyAndTheTextScreenIsSevenOnZero) {
  std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
  platform::MouseInterrupt(ax, bx, cx, dx, nullptr);  // reset: cursor hidden, mask 0
  ax = 1;
  platform::MouseInterrupt(ax, bx, cx, dx, nullptr);  // show: the zero masks draw a block of 0
  platform::MouseMovedTo(100, 100);
  Finish(0);
  const ScannedPicture& graphics = pictures.back();
  EXPECT_EQ(graphics.pixels[100][100], 9) << "cursor colour 0 shows as the background";
  EXPECT_FALSE(graphics.text);

  platform::FillBox({96, 96}, {120, 120}, 4);
  Finish(1);
  EXPECT_EQ(pictures.back().pixels[100][100], 9) << "the cursor over red";
  EXPECT_EQ(pictures.back().pixels[96][96], 4);

  platform::SetTextScreen();  // clearing it takes most of refresh 2
  platform::PrintText("W", false);
  Finish(3);
  const ScannedPicture& text = pictures.back();
  EXPECT_TRUE(text.text);
  int lit = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      ASSERT_TRUE(text.pixels[y][x] == 0 || text.pixels[y][x] == 7);
      lit += text.pixels[y][x] == 7;
    }
  }
  EXPECT_GT(lit, 0) << "the W";
  EXPECT_EQ(text.pixels[100][100], 0) << "no cursor over the text screen";
}

TEST_F(ScanTest, OffItReportsNothingAndTurningItOffReportsWhatWasDue) {
  RunTo(At(3, 0));
  platform::SetScanning(false);
  EXPECT_EQ(pictures.size(), 1u) << "refreshes 0-2, all the same";
  EXPECT_EQ(pictures[0].repeats, 3);
  EXPECT_EQ(platform::gScanNextRowAt, platform::kNever);
  RunTo(At(20, 0));
  platform::SetPixel({1, 1}, 4);
  platform::ScanUpTo(platform::Now());
  EXPECT_EQ(pictures.size(), 1u);
}

}  // namespace
