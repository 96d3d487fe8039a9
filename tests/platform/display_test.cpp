// The display services: lines, boxes, ellipses, Paint, the turtle, text, images, screens, PNGs.
//
//   1. Fixture and helpers
//   2. Drawing         - lines, boxes, ellipses, Paint, turtle
//   3. Text, images, screens, pictures
#include "platform/display.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "hosts/common/png_writer.h"
#include "machine_fixture.h"
#include "platform/machine.h"

namespace platform {
/// Found by GoogleTest through the argument's namespace.
inline void PrintTo(const Point& p, std::ostream* out) {
  *out << "(" << p.x << "," << p.y << ")";
}
}  // namespace platform

namespace {

using platform::Display;
using platform::Image;
using platform::kCost;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::Now;
using platform::Page;
using platform::Point;
using platform::PutMode;

// ---- 1. Fixture and helpers ------------------------------------------------------------------

class DisplayTest : public testing_support::MachineTest {
 protected:
  // The base SetUp has to start the machine before the display is used. Entering graphics then
  // leaves page 0 both drawn on and shown, cleared, with foreground 15 and background 0, which the
  // tests below take as their starting state.
  void SetUp() override {
    MachineTest::SetUp();
    platform::SetGraphicsScreen(0, 0);
  }
};

// Reads the page being drawn on, which need not be the one shown. Nothing checks the range here,
// so x and y must lie on the screen.
int At(int x, int y) {
  return Display().pages[Display().activePage][y][x];
}

// Scans from the top row down and from left to right, so the first point found is the leftmost
// pixel of the topmost row. The outline walk below starts from it.
std::vector<Point> PixelsOf(int colour) {
  std::vector<Point> found;
  const Page& page = Display().pages[Display().activePage];
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (page[y][x] == colour) found.push_back({x, y});
    }
  }
  return found;
}

int CountOf(int colour) {
  return static_cast<int>(PixelsOf(colour).size());
}

// The starting values lie outside the screen on the opposite sides, so the first pixel found
// replaces all four. When no pixel has the colour they stay as they are, with left greater than
// right.
struct Extent {
  int left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;
};

// Both ends are inclusive, so a width is right - left + 1. A missing colour gives the inverted
// extent, which can satisfy an "inside of" comparison by accident; check the count first where
// that matters.
Extent ExtentOf(int colour) {
  Extent e;
  for (const Point p : PixelsOf(colour)) {
    e.left = std::min(e.left, p.x);
    e.right = std::max(e.right, p.x);
    e.top = std::min(e.top, p.y);
    e.bottom = std::max(e.bottom, p.y);
  }
  return e;
}

// Draws the pixels from x0 to x1, both included, as text. Any colour but 0 becomes '#', so a test
// that must tell colours apart needs At as well.
std::string Row(int y, int x0, int x1) {
  std::string s;
  for (int x = x0; x <= x1; ++x) s += At(x, y) != 0 ? '#' : '.';
  return s;
}

std::string Column(int x, int y0, int y1) {
  std::string s;
  for (int y = y0; y <= y1; ++y) s += At(x, y) != 0 ? '#' : '.';
  return s;
}

// Rows count from 1 as in Locate, while the array counts from 0. In the returned string, column c
// is at index c - 1.
std::string TextRow(int row) {
  return std::string(Display().text[row - 1].begin(), Display().text[row - 1].end());
}

/// Whether the text cell at row, column of the active page holds exactly the glyph of c.
bool CellShows(int row, int column, char c, int colour) {
  // A glyph is eight bytes from the top row down, with bit 0x80 as the leftmost pixel. The cell at
  // row 2, column 3 starts at pixel (16, 8). Pixels outside the glyph must be 0, so leftovers in
  // the cell fail too.
  const auto& glyph = platform::Glyph(c);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const int want = (glyph[y] & (0x80 >> x)) != 0 ? colour : 0;
      if (At(8 * (column - 1) + x, 8 * (row - 1) + y) != want) return false;
    }
  }
  return true;
}

// ---- 2. Drawing ------------------------------------------------------------------------------

TEST_F(DisplayTest, DisplayLineStyleRunsFromTheSmallerXEnd) {
  struct Case {
    Point p1, p2;
    std::uint16_t style;
    bool vertical;
    std::string expected;  // along x (y) from 0 to 19
  };
  // The 16 style bits are used from the top one down and repeat after 16 pixels: 0xA000 lights
  // pixels 0, 2, 16 and 18. Horizontal lines give the same pattern in both directions, while a
  // vertical line, whose ends share one x, starts its pattern at p1: drawn upward from y 19, it
  // lights 19 to 12 and then 3 to 0.
  const Case cases[] = {
      {{0, 5}, {19, 5}, 0xFF00, false, "########........####"},
      {{19, 5}, {0, 5}, 0xFF00, false, "########........####"},
      {{0, 5}, {19, 5}, 0xA000, false, "#.#.............#.#."},
      {{7, 0}, {7, 19}, 0xFF00, true, "########........####"},
      {{7, 19}, {7, 0}, 0xFF00, true, "####........########"},
      {{0, 5}, {19, 5}, 0xFFFF, false, "####################"},
  };
  for (const Case& c : cases) {
    platform::ClearScreen();
    platform::DrawLine(c.p1, c.p2, 8, c.style);
    EXPECT_EQ(c.vertical ? Column(7, 0, 19) : Row(5, 0, 19), c.expected)
        << c.p1.x << "," << c.p1.y << " style " << c.style;
    // The last point is the second end as given, even when the style pattern was laid from that
    // end.
    EXPECT_EQ(Display().lastPoint, c.p2);
  }
}

TEST_F(DisplayTest, DisplayLineIncludesBothEndsAndIsOnePixelPerStep) {
  const std::pair<Point, Point> lines[] = {
      {{10, 10}, {60, 23}},   {{60, 23}, {10, 10}},     {{5, 90}, {17, 20}},
      {{300, 50}, {300, 50}}, {{100, 100}, {130, 130}}, {{619, 145}, {520, 145}},
  };
  for (const auto& [p1, p2] : lines) {
    platform::ClearScreen();
    const platform::Cycles before = Now();
    platform::DrawLine(p1, p2, 8);
    const int dx = std::abs(p2.x - p1.x);
    const int dy = std::abs(p2.y - p1.y);
    // Both ends count, so the line from (10, 10) to (60, 23) has max(50, 13) + 1 = 51 pixels, and
    // the line from a point to itself has 1. The charge is that count times the cost of one drawn
    // pixel.
    const int steps = std::max(dx, dy) + 1;
    EXPECT_EQ(At(p1.x, p1.y), 8);
    EXPECT_EQ(At(p2.x, p2.y), 8);
    ASSERT_EQ(CountOf(8), steps);
    EXPECT_EQ(Now() - before, steps * kCost.drawPixel);
    // One pixel on every row (or column) of the longer axis: no gaps, no doubled steps.
    std::set<int> majors;
    for (const Point p : PixelsOf(8)) majors.insert(dx >= dy ? p.x : p.y);
    EXPECT_EQ(static_cast<int>(majors.size()), steps);
  }
}

TEST_F(DisplayTest, DisplayLineToStartsAtTheLastPoint) {
  platform::SetPixel({10, 10});
  EXPECT_EQ(At(10, 10), 15);  // the foreground on entering graphics
  platform::DrawLineTo({20, 10}, 4);
  // Eleven pixels from x 10 to 20 are lit, with one blank on either side to show that the line
  // stops at its ends.
  EXPECT_EQ(Row(10, 9, 21), ".###########.");
  EXPECT_EQ(Display().lastPoint, (Point{20, 10}));
}

TEST_F(DisplayTest, DisplayEveryOperationThatNamesAPointMakesItTheLastPoint) {
  // Static, so that the lambdas below can use it without a capture; a lambda with a capture would
  // not convert to the plain function pointer in the table.
  static Image image;
  // Room for the 4 by 3 picture captured here and for the 11 by 6 one that a later case captures
  // into the same store.
  image.storeWords = 1000;
  platform::CaptureImage({0, 0}, {3, 2}, image);
  const struct {
    const char* operation;
    void (*run)();
    Point last;
  } cases[] = {
      {"SetPixel",
       [] {
         platform::SetPixel({7, 9});
       },
       {7, 9}},
      {"DrawLine",
       [] {
         platform::DrawLine({5, 5}, {30, 8}, 4);
       },
       {30, 8}},
      {"DrawLineTo",
       [] {
         platform::DrawLineTo({40, 12}, 4);
       },
       {40, 12}},
      {"DrawBox",
       [] {
         platform::DrawBox({60, 20}, {50, 15}, 4);
       },
       {50, 15}},
      {"FillBox",
       [] {
         platform::FillBox({70, 20}, {80, 30}, 4);
       },
       {80, 30}},
      {"DrawCircle",
       [] {
         platform::DrawCircle({100, 50}, 10, 4);
       },
       {100, 50}},
      {"Paint",
       [] {
         // Runs inside the circle that the case before it drew in colour 4, which is the border
         // here, so the order of these two cases matters.
         platform::Paint({100, 50}, 2, 4);
       },
       {100, 50}},
      {"CaptureImage",
       [] {
         platform::CaptureImage({120, 60}, {110, 55}, image);
       },
       {110, 55}},
      {"PutImage",
       [] {
         platform::PutImage({200, 100}, image, PutMode::Pset);
       },
       {200, 100}},
      {"PutImage off the screen",
       [] {
         // The point named becomes the last point even though it lies off the screen and no pixel
         // is put.
         platform::PutImage({700, 10}, image, PutMode::Or);
       },
       {700, 10}},
  };
  for (const auto& c : cases) {
    // Moves the last point away before the operation runs. Without it, Paint could leave the last
    // point alone and still pass, since the circle before it ends at the same (100, 50).
    platform::SetPixel({1, 1});
    c.run();
    EXPECT_EQ(Display().lastPoint, c.last) << c.operation;
  }
  // A line drawn on from a put starts at the image's corner.
  platform::ClearScreen();
  platform::PutImage({300, 100}, image, PutMode::Pset);
  platform::DrawLineTo({305, 100}, 4);
  EXPECT_EQ(Row(100, 299, 306), ".######.");
}

TEST_F(DisplayTest, DisplayBoxesIncludeBothCorners) {
  platform::DrawBox({20, 10}, {10, 5}, 8);
  // The box is 11 by 6 pixels with both corners included. The four corner pixels belong to two
  // sides each, so 22 + 12 - 4 = 30.
  EXPECT_EQ(CountOf(8), 2 * 11 + 2 * 6 - 4);
  EXPECT_EQ(At(10, 5), 8);
  EXPECT_EQ(At(20, 10), 8);
  EXPECT_EQ(At(15, 7), 0);
  // The corners were given from bottom right to top left, and the last point is the second one as
  // given, not the lower right one.
  EXPECT_EQ(Display().lastPoint, (Point{10, 5}));

  platform::ClearScreen();
  const platform::Cycles before = Now();
  platform::FillBox({249, 162}, {392, 180}, 8);
  // 392 - 249 + 1 = 144 columns and 180 - 162 + 1 = 19 rows. A filled box is charged at the fill
  // cost for a pixel, not at the drawing cost used for lines.
  EXPECT_EQ(CountOf(8), 144 * 19);
  EXPECT_EQ(ExtentOf(8).left, 249);
  EXPECT_EQ(ExtentOf(8).bottom, 180);
  EXPECT_EQ(Now() - before, 144 * 19 * kCost.fillPixel);
  EXPECT_EQ(Display().lastPoint, (Point{392, 180}));
}

TEST_F(DisplayTest, DisplayCircleExtentsFollowRadiusAndAspect) {
  struct Case {
    int radius;
    double aspect;
    int halfWidth, halfHeight;
  };
  // The half width is the radius, and the half height is the radius times the aspect, rounded to
  // the nearest whole pixel. With the default aspect, radius 30 gives 12.54 and so 13, and radius
  // 3 gives about 1.25 and so 1.
  const Case cases[] = {
      {8, 0.5, 8, 4},
      {30, platform::kDefaultAspect, 30, 13},  // 12.54 high
      {29, platform::kDefaultAspect, 29, 12},  // 12.12
      {36, platform::kDefaultAspect, 36, 15},  // 15.05
      {3, platform::kDefaultAspect, 3, 1},
      {1, platform::kDefaultAspect, 1, 0},  // too flat for a height: a bar
      {0, platform::kDefaultAspect, 0, 0},
      {10, 1.0, 10, 10},
  };
  for (const Case& c : cases) {
    platform::ClearScreen();
    platform::DrawCircle({100, 100}, c.radius, 4, c.aspect);
    const Extent e = ExtentOf(4);
    EXPECT_EQ(e.left, 100 - c.halfWidth) << "radius " << c.radius;
    EXPECT_EQ(e.right, 100 + c.halfWidth) << "radius " << c.radius;
    EXPECT_EQ(e.top, 100 - c.halfHeight) << "radius " << c.radius;
    EXPECT_EQ(e.bottom, 100 + c.halfHeight) << "radius " << c.radius;
    EXPECT_EQ(Display().lastPoint, (Point{100, 100}));
  }
}

TEST_F(DisplayTest, DisplayCircleOutlineIsOneConnectedCurve) {
  // Flat ellipses move many columns for one row, and the one with aspect 2.0 is taller than wide,
  // so the outline has to stay joined along whichever axis changes faster.
  const std::pair<int, double> circles[] = {
      {8, 0.5}, {30, platform::kDefaultAspect}, {90, 0.05}, {200, 0.02}, {20, 2.0}, {5, 0.3}};
  for (const auto& [radius, aspect] : circles) {
    platform::ClearScreen();
    platform::DrawCircle({320, 100}, radius, 4, aspect);
    // Walk the outline through 8-neighbours from its top pixel: a gap leaves pixels unreached.
    const std::vector<Point> outline = PixelsOf(4);
    std::set<std::pair<int, int>> reached{{outline.front().x, outline.front().y}};
    std::vector<Point> todo{outline.front()};
    while (!todo.empty()) {
      const Point p = todo.back();
      todo.pop_back();
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          // The insertion reports true only for a pixel not reached before, so a pixel enters the
          // list once and the walk ends. The circles lie far enough from the screen's edges for
          // the neighbours to be read without a range check.
          if (At(p.x + dx, p.y + dy) == 4 && reached.insert({p.x + dx, p.y + dy}).second) {
            todo.push_back({p.x + dx, p.y + dy});
          }
        }
      }
    }
    EXPECT_EQ(reached.size(), outline.size()) << "radius " << radius << " aspect " << aspect;
  }
}

TEST_F(DisplayTest, DisplayPaintFillsEllipsesWithoutLeaking) {
  // The thin shapes are the hard ones: with radius 200 and aspect 0.02 the outline is only 4
  // pixels high on either side of the centre, so the inside narrows to single rows towards its
  // ends.
  const std::pair<int, double> circles[] = {{8, 0.5},
                                            {30, platform::kDefaultAspect},
                                            {3, platform::kDefaultAspect},
                                            {40, 0.1},
                                            {90, 0.05},
                                            {200, 0.02},
                                            {150, 0.04},
                                            {60, 0.2},
                                            {20, 2.0}};
  for (const auto& [radius, aspect] : circles) {
    platform::ClearScreen();
    platform::DrawCircle({320, 100}, radius, 8, aspect);
    const Extent outline = ExtentOf(8);
    platform::Paint({320, 100}, 2, 8);
    const Extent fill = ExtentOf(2);
    // Has to stop the test here: with nothing painted, the extent is left 640 and right -1, and
    // the four comparisons below would pass.
    ASSERT_GT(CountOf(2), 0) << "radius " << radius << " aspect " << aspect;
    // The comparisons are strict because the fill must stay inside the outline without replacing
    // it. A leak would run on to the screen's edges and reach the corner checked last.
    EXPECT_GT(fill.left, outline.left) << "radius " << radius << " aspect " << aspect;
    EXPECT_LT(fill.right, outline.right) << "radius " << radius << " aspect " << aspect;
    EXPECT_GT(fill.top, outline.top) << "radius " << radius << " aspect " << aspect;
    EXPECT_LT(fill.bottom, outline.bottom) << "radius " << radius << " aspect " << aspect;
    EXPECT_EQ(At(0, 0), 0);
  }
}

TEST_F(DisplayTest, DisplayPaintGaugeRingsFillBetweenTheirRims) {
  const Point centre{575, 171};
  platform::DrawCircle(centre, 30, 8);
  platform::DrawCircle(centre, 29, 8);
  platform::DrawCircle(centre, 36, 8);
  // By the default aspect the circles of radius 30 and 36 rise 13 and 15 pixels above the centre,
  // so this row is the only one between them in this column. A start one pixel higher or lower
  // would be on a rim and paint nothing.
  platform::Paint({575, 157}, 4, 8);  // 14 pixels above the centre
  EXPECT_EQ(At(575, 157), 4);
  EXPECT_EQ(At(575 + 33, 171), 4);
  EXPECT_EQ(At(575 - 33, 171), 4);
  EXPECT_EQ(At(575, 171), 0);
  EXPECT_EQ(At(575, 171 - 20), 0);
  EXPECT_EQ(At(575 - 40, 171), 0);
  // The fill stops one pixel inside the rim of radius 36. The checks above find the centre, and
  // points beyond the rim, still at 0.
  EXPECT_EQ(ExtentOf(4).left, 575 - 35);
  platform::Paint(centre, 10, 8);
  EXPECT_EQ(At(575, 171), 10);
  // The face is bounded by the circle of radius 29, which is 12 pixels high above the centre, so
  // the fill reaches 28 to the left and 11 up.
  EXPECT_EQ(ExtentOf(10).left, 575 - 28);
  EXPECT_EQ(ExtentOf(10).top, 171 - 11);
  // The four colours together account for the whole screen, so no pixel has been given any other
  // colour.
  EXPECT_EQ(CountOf(4) + CountOf(10) + CountOf(8) + CountOf(0), kScreenWidth * kScreenHeight);
  EXPECT_EQ(Display().lastPoint, centre);
}

TEST_F(DisplayTest, DisplayPaintDoesNotLeakThroughDiagonalLines) {
  // A diamond of pure diagonals: its pixels touch only corner to corner.
  platform::DrawLine({50, 10}, {70, 30}, 8);
  platform::DrawLineTo({50, 50}, 8);
  platform::DrawLineTo({30, 30}, 8);
  platform::DrawLineTo({50, 10}, 8);
  // The fill may spread sideways and up or down, but not from corner to corner, or it would slip
  // between the diagonal pixels. It ends one pixel inside the diamond's tips at 30, 70, 10 and 50.
  platform::Paint({50, 30}, 4, 8);
  EXPECT_EQ(ExtentOf(4).left, 31);
  EXPECT_EQ(ExtentOf(4).right, 69);
  EXPECT_EQ(ExtentOf(4).top, 11);
  EXPECT_EQ(ExtentOf(4).bottom, 49);
  EXPECT_EQ(At(0, 0), 0);
}

TEST_F(DisplayTest, DisplayPaintCoversEveryPixelNotOfTheBorder) {
  platform::DrawBox({10, 10}, {30, 20}, 8);
  platform::DrawLine({12, 15}, {28, 15}, 4);  // already the fill colour
  platform::SetPixel({20, 12}, 2);            // another colour, painted over
  platform::Paint({20, 18}, 4, 8);
  // The inside runs from x 11 to 29 and y 11 to 19, so 19 * 9 = 171 pixels. The start is below the
  // line of colour 4, and the area above it must be filled as well: only the border colour stops
  // the fill.
  EXPECT_EQ(CountOf(4), 19 * 9);
  EXPECT_EQ(CountOf(2), 0);
  EXPECT_EQ(At(9, 15), 0);
  EXPECT_EQ(Display().lastPoint, (Point{20, 18}));

  // The fill colour as its own border: a start on the border paints nothing.
  const platform::Cycles before = Now();
  platform::Paint({10, 10}, 8);
  EXPECT_EQ(CountOf(8), 2 * 21 + 2 * 11 - 4);
  // A paint that colours nothing also takes no emulated time.
  EXPECT_EQ(Now(), before);
}

TEST_F(DisplayTest, DisplayPaintFillsTheWholeScreenAndChargesEachPixel) {
  const platform::Cycles before = Now();
  // No pixel has the border colour, so the screen's edges are what bounds the fill: 640 * 200 =
  // 128000 pixels, charged at the drawing cost and not at that of a filled box.
  platform::Paint({320, 100}, 3, 8);
  EXPECT_EQ(CountOf(3), kScreenWidth * kScreenHeight);
  EXPECT_EQ(Now() - before, kScreenWidth * kScreenHeight * kCost.drawPixel);
}

TEST_F(DisplayTest, DisplayTurtleEndPoints) {
  struct Case {
    Point from;
    const char* commands;
    Point end;
  };
  // Angle 0 points up and positive angles turn to the left. Sideways moves are widened to suit the
  // pixels' shape: U8 goes 8 pixels up, but 19 to the side. Case, spaces, semicolons, signs and
  // exponents do not change the meaning, so "TA=+3.6e1;C14;U=1.9E1" ends where "TA=36C14U19" does.
  const Case cases[] = {
      {{575, 171}, "TA=-90C4U8", {594, 171}},
      {{575, 171}, "TA=-6.000000C4U8", {577, 163}},
      {{575, 171}, "TA=-180C4U8", {575, 179}},
      {{575, 171}, "TA=-270 C4 U8", {556, 171}},
      {{575, 171}, "TA=-360C4U8", {575, 163}},
      {{100, 100}, "TA=55.312500C4U=17.200001", {67, 90}},
      {{100, 100}, "TA=36C14U19", {73, 85}},
      {{100, 100}, "TA=+3.6e1;C14;U=1.9E1", {73, 85}},
      {{100, 100}, "TA=0C14U=0", {100, 100}},
      {{100, 100}, "TA=0C14U=2.5", {100, 98}},  // halves go to the even number
      {{100, 100}, "TA=0C14U=3.5", {100, 96}},
      {{100, 100}, "ta=90c14u5", {88, 100}},
  };
  for (const Case& c : cases) {
    platform::ClearScreen();
    // The turtle starts from the last point, so setting a pixel is how a test places it.
    platform::SetPixel(c.from);
    platform::TurtleDraw(c.commands);
    EXPECT_EQ(Display().lastPoint, c.end) << c.commands;
    EXPECT_NE(At(c.end.x, c.end.y), 0) << c.commands;
  }
}

TEST_F(DisplayTest, DisplayTurtleNReturnsThePenAfterOneMove) {
  platform::SetPixel({575, 171}, 8);
  // With N the pen goes back to where the move began. The stroke is 19 steps to the right, so 20
  // pixels from x 575 to 594, with the starting pixel included.
  platform::TurtleDraw("TA=-90C4NU8");
  EXPECT_EQ(Display().lastPoint, (Point{575, 171}));
  EXPECT_EQ(Row(171, 574, 595), ".####################.");
  EXPECT_EQ(At(594, 171), 4);

  platform::ClearScreen();
  platform::SetPixel({100, 100});
  platform::TurtleDraw("NU8U4");  // the second move goes on from the start
  EXPECT_EQ(Display().lastPoint, (Point{100, 96}));
  // U8 reaches y 92 and U4 retraces part of it up to 96, so the nine pixels from 92 to 100 are
  // lit. Had the pen stayed at 92, the second move would have drawn on up to 88.
  EXPECT_EQ(Column(100, 91, 101), ".#########.");
  EXPECT_EQ(At(100, 100), 15);  // no colour given: the foreground
}

TEST_F(DisplayTest, DisplayTurtleHandErasesOnlyItsOwnLength) {
  platform::DrawLine({575, 171}, {575, 161}, 4);
  platform::SetPixel({575, 171}, 8);
  // Eight steps up cover nine pixels, y 171 to 163. The older line reaches 161, so its two top
  // pixels keep colour 4.
  platform::TurtleDraw("TA=0.000000C10NU8");
  // The column has no gap but does not show colours, so the reads below tell the old line from the
  // new one.
  EXPECT_EQ(Column(575, 160, 172), std::string(".##") + "#########.");
  EXPECT_EQ(At(575, 161), 4);
  EXPECT_EQ(At(575, 162), 4);
  for (int y = 163; y <= 171; ++y) EXPECT_EQ(At(575, y), 10) << y;
}

// ---- 3. Text, images, screens, pictures ------------------------------------------------------

TEST_F(DisplayTest, DisplayTextCellsHoldTheGlyphInTheForegroundAndZeroElsewhere) {
  platform::SetColours(8, 9);
  // A ground of colour 5 makes overwriting visible: the unlit pixels of the cell must become 0,
  // while the pixels at x 15 and 24, just outside the cell, must stay 5.
  platform::FillBox({0, 0}, {100, 30}, 5);
  platform::Locate(2, 3);
  platform::PrintText("A", false);
  EXPECT_TRUE(CellShows(2, 3, 'A', 8));
  EXPECT_EQ(At(15, 8), 5);
  EXPECT_EQ(At(24, 8), 5);
  EXPECT_EQ(Display().cursorColumn, 4);
  EXPECT_EQ(host.lines.back().text, "text 2 3 \"A\"");

  const platform::Cycles before = Now();
  platform::Locate(2, 3);
  platform::PrintText("  ", false);  // blanks overwrite whatever was in their cells
  EXPECT_TRUE(CellShows(2, 3, ' ', 8));
  EXPECT_TRUE(CellShows(2, 4, ' ', 8));
  // Two cells of 8 by 8 pixels, so 128 pixels, are charged even though blanks light none of them.
  EXPECT_EQ(Now() - before, 2 * 64 * kCost.drawPixel);
}

TEST_F(DisplayTest, DisplayTextTracesWhereEachPrintStarts) {
  platform::Locate(10, 13);
  platform::PrintText("SAY \"HI\"", true);
  platform::PrintText("", true);
  platform::Locate(1, 80);
  platform::PrintText("AB", false);
  // The line break after the first text moves the start of the empty print to row 11, column 1.
  // "AB" goes over the row's end but is traced once, at the place where it began.
  const std::vector<std::string> expected = {"text 10 13 \"SAY \\\"HI\\\"\"", "text 11 1 \"\"",
                                             "text 1 80 \"AB\""};
  // Guards the step back from the end below, which needs at least three lines. Only the last three
  // are compared, so lines traced earlier do not matter.
  ASSERT_GE(host.lines.size(), expected.size());
  const std::vector<std::string> texts = host.Texts();
  EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()), expected);
  // A takes column 80 of row 1 and B wraps to column 1 of row 2, leaving the cursor at column 2.
  EXPECT_EQ(Display().cursorRow, 2);
  EXPECT_EQ(Display().cursorColumn, 2);
}

TEST_F(DisplayTest, DisplayPrintUsingRightAlignsWithBlanks) {
  struct Case {
    int n;
    const char* shown;
  };
  const Case cases[] = {{0, "   0"}, {50, "  50"}, {2125, "2125"}, {-75, " -75"}};
  // The text screen keeps characters, so the result can be read back as a string instead of
  // compared glyph by glyph.
  platform::SetTextScreen();
  for (const Case& c : cases) {
    platform::Locate(22, 38);
    platform::PrintUsing("####", c.n);
    // Index 37 is column 38. The number fills the four places of "####", with a minus sign taking
    // one of them, and the cursor ends just after them at column 42.
    EXPECT_EQ(TextRow(22).substr(37, 4), c.shown);
    EXPECT_EQ(host.lines.back().text, "text 22 38 " + platform::Quoted(c.shown));
    EXPECT_EQ(Display().cursorColumn, 42);
  }
}

TEST_F(DisplayTest, DisplayTextScreenWrapsAndScrolls) {
  platform::SetTextScreen();
  // Two columns are left in the row, so A and B fill columns 79 and 80 and C goes to the start of
  // row 2.
  platform::Locate(1, 79);
  platform::PrintText("ABC", false);
  EXPECT_EQ(TextRow(1).substr(78), "AB");
  EXPECT_EQ(TextRow(2).substr(0, 2), "C ");
  EXPECT_EQ(Display().cursorRow, 2);
  EXPECT_EQ(Display().cursorColumn, 2);

  // A full row followed by a line break does not leave an empty row.
  platform::Locate(3, 1);
  platform::PrintText(std::string(80, 'x'), true);
  EXPECT_EQ(Display().cursorRow, 4);
  EXPECT_EQ(Display().cursorColumn, 1);

  platform::ClearScreen();
  // L1 to L24 fill rows 1 to 24. L25 and L26 are each printed on row 25, and the break after each
  // scrolls the screen by one row. After two scrolls L3 is at the top, L26 is on row 24 and row 25
  // is blank.
  for (int i = 1; i <= 26; ++i) platform::PrintText("L" + std::to_string(i), true);
  EXPECT_EQ(TextRow(1).substr(0, 3), "L3 ");
  EXPECT_EQ(TextRow(24).substr(0, 3), "L26");
  EXPECT_EQ(TextRow(25), std::string(80, ' '));
  EXPECT_EQ(Display().cursorRow, 25);
  EXPECT_EQ(Display().cursorColumn, 1);
}

TEST_F(DisplayTest, DisplayGraphicsTextScrollsThePage) {
  platform::Locate(25, 1);
  platform::PrintText("X", false);
  // A mark within the top text row, which is lost when the page moves up by eight pixel rows.
  platform::SetPixel({300, 3}, 4);
  platform::Locate(25, 80);
  platform::PrintText("YZ", false);  // Z wraps off the bottom: the page moves up a row
  EXPECT_EQ(At(300, 3), 0);
  // X and Y were printed on row 25 and have moved up to row 24. Z stands on the freed row, whose
  // other cells must be blank.
  EXPECT_TRUE(CellShows(24, 1, 'X', 15));
  EXPECT_TRUE(CellShows(24, 80, 'Y', 15));
  EXPECT_TRUE(CellShows(25, 1, 'Z', 15));
  EXPECT_TRUE(CellShows(25, 80, ' ', 15));
  EXPECT_EQ(Display().cursorRow, 25);
  EXPECT_EQ(Display().cursorColumn, 2);
}

TEST(DisplayFont, EveryPrintableGlyphIsDrawnAndDistinct) {
  std::set<std::array<std::uint8_t, 8>> seen;
  for (char c = '!'; c <= '~'; ++c) {
    const auto& g = platform::Glyph(c);
    EXPECT_TRUE(std::any_of(g.begin(), g.end(), [](std::uint8_t r) { return r != 0; })) << c;
    // The insertion fails when an equal glyph is already in the set, so two characters that look
    // the same are reported by the later one.
    EXPECT_TRUE(seen.insert(g).second) << "glyph of " << c << " repeats another";
  }
  const std::array<std::uint8_t, 8> blank{};
  EXPECT_EQ(platform::Glyph(' '), blank);
  EXPECT_EQ(platform::Glyph('\x01'), blank);
  EXPECT_EQ(platform::Glyph('\x7F'), blank);
  // Where char is signed this code is a negative number. It must give the blank glyph like the
  // other codes without a drawing.
  EXPECT_EQ(platform::Glyph(static_cast<char>(0xC4)), blank);
}

TEST_F(DisplayTest, DisplayImageStoresHoldTheGameRectangles) {
  struct Case {
    const char* name;
    Point p1, p2;
    int width, height, store, needed;
  };
  // Each needed value is 2 + 2 * height * (width / 8 rounded up). For the 93 by 24 picture, 93 / 8
  // rounds up to 12, so 2 + 2 * 24 * 12 = 578 words, which fits its store of 601.
  const Case cases[] = {
      {"panel", {200, 40}, {445, 125}, 246, 86, 6001, 5334},
      {"evader", {4, 32}, {96, 55}, 93, 24, 601, 578},
      {"attacker", {4, 32}, {96, 55}, 93, 24, 601, 578},
      {"wreck", {0, 28}, {96, 55}, 97, 28, 1001, 730},
      {"burst", {26, 62}, {181, 138}, 156, 77, 3501, 3082},
      {"sight", {280, 60}, {360, 100}, 81, 41, 1001, 904},
      {"underPanel", {200, 40}, {445, 125}, 246, 86, 6001, 5334},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ImageStoreWords(c.width, c.height), c.needed) << c.name;
    Image image;
    image.storeWords = c.store;
    platform::CaptureImage(c.p1, c.p2, image);
    EXPECT_EQ(image.width, c.width) << c.name;
    EXPECT_EQ(image.height, c.height) << c.name;
    // A store size set beforehand is kept, even when the picture needs less.
    EXPECT_EQ(image.storeWords, c.store) << c.name;
    Image sized;
    // An image with no size set gets just the words it needs. The corners are swapped here to show
    // that their order does not change the size.
    platform::CaptureImage(c.p2, c.p1, sized);
    EXPECT_EQ(sized.storeWords, c.needed) << c.name;
  }
}

TEST_F(DisplayTest, DisplayCaptureCopiesTheRectangleAndCharges) {
  platform::SetPixel({10, 20}, 4);
  platform::SetPixel({14, 22}, 14);
  Image image;
  const platform::Cycles before = Now();
  platform::CaptureImage({10, 20}, {14, 22}, image);
  // The rectangle is 5 by 3 pixels with both corners included.
  EXPECT_EQ(Now() - before, 15 * kCost.putPixel);
  EXPECT_EQ(image.at(0, 0), 4);
  // Picture positions count from the rectangle's top left, column before row: (14, 22) less (10,
  // 20) is (4, 2).
  EXPECT_EQ(image.at(4, 2), 14);
  EXPECT_EQ(image.at(2, 1), 0);
}

TEST_F(DisplayTest, DisplayPutPsetThenXorLeavesColourZero) {
  platform::FillBox({0, 0}, {9, 4}, 10);
  platform::DrawLine({0, 2}, {9, 2}, 8);
  Image image;
  platform::CaptureImage({0, 0}, {9, 4}, image);
  // A ground of colour 3 wider than the picture, so that the cleared rectangle shows up against
  // lit pixels at x 109 and 120.
  platform::FillBox({100, 100}, {140, 120}, 3);
  const platform::Cycles before = Now();
  platform::PutImage({110, 105}, image, PutMode::Pset);
  EXPECT_EQ(At(110, 107), 8);
  // A number combined by Xor with itself is 0, so the second put clears both the 10s and the line
  // of 8s. It does not bring back the 3 that was there before the first put.
  platform::PutImage({110, 105}, image, PutMode::Xor);
  EXPECT_EQ(Now() - before, 2 * 50 * kCost.putPixel);
  for (int y = 105; y < 110; ++y) EXPECT_EQ(Row(y, 109, 120), "#..........#") << y;
  EXPECT_EQ(Display().offscreenPuts, 0);
}

TEST_F(DisplayTest, DisplayPutOrAndXorCombineColourNumbers) {
  platform::SetPixel({0, 0}, 6);
  Image image;
  platform::CaptureImage({0, 0}, {0, 0}, image);
  platform::SetPixel({50, 50}, 1);
  platform::SetPixel({51, 50}, 3);
  platform::PutImage({50, 50}, image, PutMode::Or);
  platform::PutImage({51, 50}, image, PutMode::Xor);
  // In bits, 110 or 001 is 111, which is 7, and 110 xor 011 is 101, which is 5.
  EXPECT_EQ(At(50, 50), 7);
  EXPECT_EQ(At(51, 50), 5);
}

TEST_F(DisplayTest, DisplayPutClipsAndCountsWhatDoesNotFit) {
  platform::FillBox({0, 0}, {19, 9}, 2);
  Image image;
  platform::CaptureImage({0, 0}, {19, 9}, image);
  platform::ClearScreen();
  struct Case {
    Point at;
    int pixels;
    long counted;
  };
  // The picture is 20 by 10. At (-10, 5) its right 10 columns remain, at (630, 195) a 10 by 5
  // corner, and at (5, -3) its lower 7 rows. At (620, 190) it just fits and is not counted.
  const Case cases[] = {
      {{-10, 5}, 10 * 10, 1}, {{630, 195}, 10 * 5, 1}, {{5, -3}, 20 * 7, 1},
      {{700, 0}, 0, 1},       {{0, 0}, 200, 0},        {{620, 190}, 200, 0},
  };
  for (const Case& c : cases) {
    platform::ClearScreen();
    // The counter is compared by difference, as it runs on from one case to the next. It goes up
    // by one for a put that does not fit whole, however many pixels are lost.
    const long counted = Display().offscreenPuts;
    const platform::Cycles before = Now();
    platform::PutImage(c.at, image, PutMode::Pset);
    EXPECT_EQ(CountOf(2), c.pixels) << c.at.x << "," << c.at.y;
    EXPECT_EQ(Display().offscreenPuts - counted, c.counted) << c.at.x << "," << c.at.y;
    EXPECT_EQ(Now() - before, c.pixels * kCost.putPixel) << c.at.x << "," << c.at.y;
  }
}

TEST_F(DisplayTest, DisplayGraphicsScreenClearsOnlyWhenEntered) {
  platform::SetColours(8, 9);
  platform::SetPixel({5, 5}, 4);
  // Already in graphics, so this changes the pages and nothing else: the pixel on page 0 and the
  // colours 8 and 9 stay.
  platform::SetGraphicsScreen(1, 0);
  EXPECT_EQ(Display().activePage, 1);
  EXPECT_EQ(Display().visualPage, 0);
  EXPECT_EQ(Display().pages[0][5][5], 4);
  EXPECT_EQ(Display().foreground, 8);
  EXPECT_EQ(Display().background, 9);
  platform::ClearScreen();  // only the active page
  EXPECT_EQ(Display().pages[0][5][5], 4);

  platform::SetTextScreen();
  EXPECT_FALSE(Display().graphics);
  EXPECT_EQ(Display().foreground, 7);
  const platform::Cycles before = Now();
  platform::SetGraphicsScreen(1, 1);
  // Coming back from the text screen clears both pages, so 2 * 128000 pixels are charged at the
  // fill cost, and the colours go back to 15 and 0.
  EXPECT_EQ(Now() - before, 2 * kScreenWidth * kScreenHeight * kCost.fillPixel);
  EXPECT_EQ(Display().pages[0][5][5], 0);
  EXPECT_EQ(Display().foreground, 15);
  EXPECT_EQ(Display().background, 0);
}

TEST_F(DisplayTest, DisplayClearScreenHomesTheCursor) {
  platform::Locate(12, 40);
  platform::PrintText("HELLO", false);
  platform::ClearScreen();
  EXPECT_EQ(CountOf(0), kScreenWidth * kScreenHeight);
  EXPECT_EQ(Display().cursorRow, 1);
  EXPECT_EQ(Display().cursorColumn, 1);
  // The same again on the text screen, where the characters rather than the pixels have to be
  // gone.
  platform::SetTextScreen();
  platform::Locate(5, 5);
  platform::PrintText("HELLO", false);
  platform::ClearScreen();
  EXPECT_EQ(TextRow(5), std::string(80, ' '));
  EXPECT_EQ(Display().cursorRow, 1);
}

TEST_F(DisplayTest, DisplayShownPictureAndColours) {
  platform::SetGraphicsScreen(0, 1);
  platform::SetColours(8, 9);
  platform::SetPixel({1, 1}, 4);
  Page shown;
  platform::ComposeShown(shown);
  EXPECT_EQ(shown[1][1], 0);  // page 1 is shown, page 0 drawn on
  platform::SetGraphicsScreen(0, 0);
  platform::ComposeShown(shown);
  EXPECT_EQ(shown[1][1], 4);
  // Colour 0 is shown as the background colour, here 9, which is bright blue. Other numbers are
  // shown by their own palette entry, as the 4 in the next check is.
  EXPECT_EQ(platform::ShownRgb(0), 0x5555FFu);
  EXPECT_EQ(platform::ShownRgb(4), 0xAA0000u);

  platform::SetTextScreen();
  platform::PrintText("H", false);
  platform::ComposeShown(shown);
  const auto& h = platform::Glyph('H');
  for (int x = 0; x < 8; ++x) EXPECT_EQ(shown[0][x], (h[0] & (0x80 >> x)) ? 7 : 0);
  EXPECT_EQ(platform::ShownRgb(0), 0x000000u);

  const std::pair<int, std::uint32_t> palette[] = {{0, 0x000000}, {3, 0x00AAAA},  {6, 0xAA5500},
                                                   {8, 0x555555}, {10, 0x55FF55}, {15, 0xFFFFFF}};
  for (const auto& [colour, rgb] : palette) EXPECT_EQ(platform::PaletteRgb(colour), rgb);

  // Goes back to graphics first, so that the reset has a state to undo: it must end on the text
  // screen with foreground 7.
  platform::SetGraphicsScreen(0, 0);
  platform::ResetDisplay();
  EXPECT_FALSE(Display().graphics);
  EXPECT_EQ(Display().foreground, 7);
}

// Reads a PNG back as RGB rows.
std::vector<std::uint8_t> ReadPng(const std::string& path, int& width, int& height) {
  png_image image{};
  // libpng's simplified interface needs the structure zeroed and its version set before the first
  // call.
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  // The format has to be chosen before the buffer is sized, because PNG_IMAGE_SIZE depends on it.
  // RGB takes three bytes a pixel, with the rows packed one after another. A failure returns an
  // empty vector and leaves width and height alone.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return rgb;
}

/// A small cockpit-like scene on page 0: a frame, gauges, a painted hood, text, a turtle ray.
void DrawScene() {
  platform::SetColours(8, 9);
  platform::DrawLine({89, 15}, {550, 15}, 8);
  platform::DrawLineTo({619, 145}, 8);
  platform::DrawLineTo({19, 145}, 8);
  platform::DrawLineTo({89, 15}, 8);
  // The four lines have closed the frame, so paint started above it covers what lies around it and
  // leaves the inside at 0. The gauge is drawn afterwards on this ground, and its paints cover the
  // 3 because only 8 stops them.
  platform::Paint({71, 0}, 3, 8);
  for (const int r : {30, 29, 36}) platform::DrawCircle({575, 171}, r, 8);
  platform::Paint({575, 157}, 4, 8);
  platform::Paint({575, 171}, 10, 8);
  platform::SetPixel({575, 171});
  platform::TurtleDraw("TA=-30C4NU8");
  platform::DrawCircle({50, 46}, 8, 2, 0.5);
  platform::Paint({50, 46}, 2, 2);
  for (const int r : {40, 80, 120}) platform::DrawCircle({320, 80}, r, 7, 0.08);
  platform::DrawLine({100, 120}, {300, 60}, 14, 0xFF00);
  platform::FillBox({249, 162}, {392, 180}, 8);
  platform::Locate(22, 35);
  platform::PrintText("   0000000   ", false);
  platform::Locate(10, 13);
  platform::PrintText("PLEASE STAND BY COMMANDER", false);
  platform::SetPixel({100, 100});
  // Eighteen strokes from one point: N brings the pen back after each, so they spread like spokes.
  // The length is turn % 30 + 5, so 5 at 0 degrees, 25 at 20 and 15 at 40.
  for (int turn = 0; turn < 360; turn += 20) {
    platform::TurtleDraw("TA=" + std::to_string(static_cast<float>(turn)) +
                         "C14NU=" + std::to_string(static_cast<float>(turn % 30 + 5)));
  }
}

TEST_F(DisplayTest, DisplayPngHoldsTheShownColours) {
  DrawScene();
  Page shown;
  platform::ComposeShown(shown);
  const std::string path = ::testing::TempDir() + "korvelin_display_scene.png";
  // The last two arguments are the scale across and down: the picture keeps its width and doubles
  // its height.
  ASSERT_TRUE(hosts::WritePagePng(path, shown, hosts::ShownPalette(), 1, 2));
  int width = 0;
  int height = 0;
  const auto rgb = ReadPng(path, width, height);
  ASSERT_EQ(width, kScreenWidth);
  ASSERT_EQ(height, 2 * kScreenHeight);
  for (const Point p : {Point{0, 0}, Point{575, 157}, Point{300, 100}, Point{300, 170}}) {
    // Page row y becomes picture rows 2y and 2y + 1, and both must hold the same colour.
    for (const int y : {2 * p.y, 2 * p.y + 1}) {
      // Three bytes a pixel in packed rows, so pixel (x, y) starts at (y * width + x) * 3.
      const size_t i = (static_cast<size_t>(y) * width + p.x) * 3;
      const std::uint32_t got = (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
      EXPECT_EQ(got, platform::ShownRgb(shown[p.y][p.x])) << p.x << "," << p.y;
    }
  }
  // A folder that does not exist must give false, so that the caller can tell that no picture was
  // written.
  EXPECT_FALSE(hosts::WritePagePng("/nonexistent-dir/x.png", shown, hosts::ShownPalette()));
}

TEST_F(DisplayTest, DisplayPngOfTheFont) {
  platform::SetTextScreen();
  for (int c = ' '; c <= '~'; ++c) {
    // Lays the characters out 32 to a line, with a blank cell between neighbours and a blank row
    // between lines. 'A' is number 33 from the space, so it goes to row 4, column 4.
    platform::Locate(2 + 2 * ((c - ' ') / 32), 2 + 2 * ((c - ' ') % 32));
    platform::PrintText(std::string(1, static_cast<char>(c)), false);
  }
  platform::Locate(10, 2);
  platform::PrintText("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789", false);
  platform::Locate(11, 2);
  platform::PrintText("the quick brown fox jumps over the lazy dog (a+b)*c=\"d\"; {x|y}", false);
  Page shown;
  platform::ComposeShown(shown);
  const std::string path = ::testing::TempDir() + "korvelin_display_font.png";
  ASSERT_TRUE(hosts::WritePagePng(path, shown, hosts::ShownPalette(), 2, 4));
  int width = 0;
  int height = 0;
  // ReadPng returns nothing for a file it can't decode, so this checks that the written picture is
  // a readable PNG; the width then shows the scale of 2 across.
  EXPECT_FALSE(ReadPng(path, width, height).empty());
  EXPECT_EQ(width, 2 * kScreenWidth);
}

}  // namespace
