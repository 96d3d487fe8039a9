// The display's scan: each row taken at the moment a 60 Hz scan passes it, from the visual page
// latched at the start of its refresh, with the cursor, background and mode as they are then;
// pictures that cannot differ reported once; off, it reports nothing.
#include "platform/scan.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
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

  /// The completed picture that stands for refresh `first + refresh` (null: none).
  const ScannedPicture* PictureOf(int refresh) const {
    for (const ScannedPicture& p : pictures)
      if (p.refresh <= first + refresh && first + refresh < p.refresh + p.repeats) return &p;
    return nullptr;
  }
  /// The refresh (from `first`) that starts after the one running now.
  int NextRefresh() const { return static_cast<int>(platform::Now() / kRefreshCycles - first) + 1; }
  /// Page 1 gets a red line down column 5, where page 0 stays sky.
  static void MarkPageOne() {
    const int visual = platform::Display().visualPage;
    platform::SetGraphicsScreen(1, visual);
    platform::DrawLine({5, 0}, {5, 199}, 4);
    platform::SetGraphicsScreen(0, visual);
  }
  /// The colours down column x of a picture, one hexadecimal digit a row.
  static std::string Column(const ScannedPicture& p, int x) {
    std::string colours;
    for (const auto& row : p.pixels) colours += "0123456789abcdef"[row[x] & 15];
    return colours;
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

TEST_F(ScanTest, APageFlipShowsFromTheNextRefreshWholeUnlessItComesBeforeTheStart) {
  MarkPageOne();
  const std::string sky(200, '9'), red(200, '4');
  struct {
    int line;          // the flip comes at the moment this line is read,
    Cycles after;      //   and this many cycles after it
    bool showsAtOnce;  // in the picture of that refresh
  } cases[] = {{0, -1, true},   {0, 0, false},   {1, 0, false},
               {100, 0, false}, {199, 0, false}, {230, 0, false}};
  for (const auto& c : cases) {
    pictures.clear();
    const int refresh = NextRefresh() + 1;
    RunTo(At(refresh, c.line) + c.after);
    platform::SetGraphicsScreen(0, 1);
    Finish(refresh + 1);
    const ScannedPicture* flipped = PictureOf(refresh);
    const ScannedPicture* next = PictureOf(refresh + 1);
    ASSERT_TRUE(flipped != nullptr && next != nullptr) << c.line;
    EXPECT_EQ(Column(*flipped, 5), c.showsAtOnce ? red : sky) << "flip at line " << c.line;
    EXPECT_EQ(Column(*next, 5), red) << "the refresh after a flip at line " << c.line;
    platform::SetGraphicsScreen(0, 0);
  }
}

TEST_F(ScanTest, ABackgroundChangeOrAModeSwitchBesideAFlipStillShowsFromItsRow) {
  struct {
    const char* what;
    std::function<void()> change;  // made at the moment line 100 is read
    std::string column;            // column 5 of that refresh
    std::string next;              //   and of the next
  } cases[] = {
      {"background",
       [] {
         platform::SetColours(8, 15);
         platform::SetGraphicsScreen(0, 1);
       },
       std::string(101, '9') + std::string(99, 'f'), std::string(200, '4')},
      {"text screen", [] { platform::SetTextScreen(); },
       std::string(101, '9') + std::string(99, '0'), std::string(200, '0')},
  };
  for (const auto& c : cases) {
    platform::SetGraphicsScreen(0, 0);
    platform::SetColours(8, 9);
    MarkPageOne();
    pictures.clear();
    const int refresh = NextRefresh() + 1;
    RunTo(At(refresh, 100));
    c.change();
    Finish(refresh + 1);
    const ScannedPicture* changed = PictureOf(refresh);
    const ScannedPicture* next = PictureOf(refresh + 1);
    ASSERT_TRUE(changed != nullptr && next != nullptr) << c.what;
    EXPECT_EQ(Column(*changed, 5), c.column) << c.what;
    EXPECT_EQ(Column(*next, 5), c.next) << c.what;
  }
}

TEST_F(ScanTest, ARunOfRefreshesScannedAtOnceShowsThePageFlippedBeforeIt) {
  MarkPageOne();
  pictures.clear();
  RunTo(At(1, 100));
  platform::SetGraphicsScreen(0, 1);
  Finish(6);  // nothing changes after the flip: refreshes 2-6 are caught up at once
  const ScannedPicture* flipped = PictureOf(1);
  const ScannedPicture* run = PictureOf(2);
  ASSERT_TRUE(flipped != nullptr && run != nullptr);
  EXPECT_EQ(Column(*flipped, 5), std::string(200, '9'));
  EXPECT_EQ(run->refresh, first + 2);
  EXPECT_EQ(run->repeats, 5);
  EXPECT_EQ(Column(*run, 5), std::string(200, '4'));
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
