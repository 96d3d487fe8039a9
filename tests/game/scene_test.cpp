// The scene: the loading page, the six captured images, the finished cockpit and its clock.
//
//   1. Fixture and helpers - a machine with the program data reset, shapes on the page
//   2. Loading and sprites - the loading page, the tunes, panel, jets, wreck, burst, sight
//   3. Cockpit and clock   - windscreen, body, gauges, hood, score box, the hand's steps
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/flow/game.h"
#include "game/flow/game_state.h"
#include "game/flow/program.h"
#include "game/scene/cockpit.h"
#include "game/scene/sprites.h"
#include "hosts/common/png_writer.h"
#include "machine_fixture.h"
#include "platform/display.h"
#include "platform/event_trap.h"
#include "platform/machine.h"
#include "platform/random.h"
#include "platform/sound_internal.h"

namespace {

using testing_support::PhaseLine;

using platform::Display;
using platform::Image;
using platform::kDefaultAspect;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::Page;
using platform::Point;
using scene::sprites;

// ---- 1. Fixture and helpers ------------------------------------------------------------------

constexpr int kSky = 0;
constexpr int kCyan = 3;
constexpr int kRed = 4;
constexpr int kLightGrey = 7;
constexpr int kGrey = 8;
constexpr int kLightGreen = 10;
constexpr int kYellow = 14;
constexpr int kWhite = 15;

/// A machine at program start, as the program finds it after the mouse test.
class SceneTest : public testing_support::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    flow::ResetProgramData();
  }
  /// Loading and cockpit, then the clock's trap switched off so that only the test ticks it.
  void BuildAll() {
    scene::BuildSprites();
    scene::BuildCockpit();
    platform::secondTrap.Off();
  }
};

class SceneSprites : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    scene::BuildSprites();
  }
};

class SceneCockpit : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    BuildAll();
  }
};

class SceneClock : public SceneCockpit {};

const Page& PageOf(int n) {
  return Display().pages[static_cast<size_t>(n)];
}
int At(int x, int y) {
  return PageOf(0)[y][x];
}

/// A pixel of an image given in screen terms: the image's capture corner is subtracted.
int ImageAt(const Image& image, Point corner, int x, int y) {
  return image.at(x - corner.x, y - corner.y);
}

using Polygon = std::vector<Point>;

const Polygon kWindscreen{{89, 15},   {550, 15},  {619, 145}, {520, 145},
                          {500, 135}, {140, 135}, {120, 145}, {19, 145}};
const Polygon kLeftWedge{{0, 30}, {49, 20}, {0, 125}};
const Polygon kRightWedge{{639, 30}, {569, 20}, {639, 125}};
const Polygon kHood{{120, 190}, {150, 140}, {490, 140}, {520, 190}, {480, 150}, {160, 150}};

double SegmentDistance(double x, double y, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

/// Even-odd test of the pixel centre against the polygon.
bool InsidePolygon(const Polygon& poly, int x, int y) {
  bool inside = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point a = poly[i];
    const Point b = poly[j];
    if ((a.y > y) != (b.y > y) &&
        x < static_cast<double>(b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

double EdgeDistance(const Polygon& poly, int x, int y) {
  double nearest = 1e9;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    nearest = std::min(nearest, SegmentDistance(x, y, poly[j], poly[i]));
  }
  return nearest;
}

/// Well inside: inside and more than `margin` pixels from every edge (clear of the outline).
bool WellInside(const Polygon& poly, int x, int y, double margin = 1.5) {
  return InsidePolygon(poly, x, y) && EdgeDistance(poly, x, y) > margin;
}

/// The radius of a pixel about a gauge centre, measured as DrawCircle's radius (x units).
double GaugeRadius(Point centre, int x, int y) {
  return std::hypot(x - centre.x, (y - centre.y) / kDefaultAspect);
}

/// The colours found in a rectangle of an image (corners included, image coordinates).
std::vector<int> ColoursIn(const Image& image, int x0, int y0, int x1, int y1) {
  std::vector<int> found;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const int c = image.at(x, y);
      if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// ---- 2. Loading and sprites ------------------------------------------------------------------

const char kLoadingText[] = "PLEASE STAND BY COMMANDER . . . . . . . LOADING KORVELIN";

TEST_F(SceneSprites, LoadingTextIsWhiteOnPageOneWhileDrawingGoesToPageZero) {
  const auto& d = Display();
  EXPECT_TRUE(d.graphics);
  EXPECT_EQ(d.activePage, 0);
  EXPECT_EQ(d.visualPage, 1);
  EXPECT_EQ(d.foreground, kGrey);
  EXPECT_EQ(d.background, 9);
  // Row 10 from column 13: each cell holds its glyph in white on colour 0; nothing else is drawn.
  constexpr int kTop = 72;
  constexpr int kLeft = 96;
  const int right = kLeft + 8 * static_cast<int>(sizeof kLoadingText - 1) - 1;
  EXPECT_EQ(right, 543);  // column 68
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      int expected = kSky;
      if (y >= kTop && y < kTop + 8 && x >= kLeft && x <= right) {
        const auto& glyph = platform::Glyph(kLoadingText[(x - kLeft) / 8]);
        if (glyph[y - kTop] & (0x80 >> ((x - kLeft) % 8))) expected = kWhite;
      }
      ASSERT_EQ(PageOf(1)[y][x], expected) << x << "," << y;
      ASSERT_EQ(PageOf(0)[y][x], kSky) << "page 0 is left clear at " << x << "," << y;
    }
  }
}

TEST_F(SceneSprites, TunesAreSetAndSharedUnderTheirNames) {
  const struct {
    const char* name;
    const std::string& tune;
    const char* text;
    size_t entries;  // as the music reader queues them, legato
  } tunes[] = {
      {"droneTune", scene::droneTune,
       "N1 L2 N1 L2 N1 L2 N2 L2 N2 L2 N2 L2 N1 L2 N1 L2 N2 L2 N2 L2 N3 L2 N3 L2 N2 L2 N2 L2 N2 L2",
       15},
      {"idleTune", scene::idleTune, "N4 L22 N4 L22 N4 L22 N4 L22 N4 L22 N4 L22 N4 L22 N4 L22", 8},
      {"gunTune", scene::gunTune, "MB N6 L64 P48 N6 L64 P48 N6 L64 P48", 6},
      {"fallTune", scene::fallTune,
       "MB ML N32 L5 N30 L10 N28 L15 N26 L20 N24 L25 N22 L30 N20 L35 N18 L40 N16 L45 N14 L50 N12 "
       "L55 N10 L60",
       12},
  };
  for (const auto& t : tunes) {
    EXPECT_EQ(t.tune, t.text) << t.name;
    platform::sound::MusicState legato;
    legato.legato = true;
    const auto parse = platform::sound::ReadMusic("MB ML X" + std::string(t.name) + ";", legato);
    EXPECT_EQ(parse.error, "") << t.name;
    EXPECT_EQ(parse.entries.size(), t.entries) << t.name;
  }
}

TEST_F(SceneSprites, ImagesHaveTheirRectanglesAndStores) {
  const struct {
    const char* name;
    const Image& image;
    int width, height, store;
  } images[] = {
      {"panel", sprites.panel, 246, 86, 6001},     {"evader", sprites.evader, 93, 24, 601},
      {"attacker", sprites.attacker, 93, 24, 601}, {"wreck", sprites.wreck, 97, 28, 1001},
      {"burst", sprites.burst, 156, 77, 3501},
  };
  for (const auto& i : images) {
    EXPECT_EQ(i.image.width, i.width) << i.name;
    EXPECT_EQ(i.image.height, i.height) << i.name;
    EXPECT_EQ(i.image.storeWords, i.store) << i.name;
    EXPECT_LE(platform::ImageStoreWords(i.width, i.height), i.store) << i.name;
  }
  // Not yet captured: the sight (the cockpit) and underPanel (the menu) keep their stores.
  EXPECT_EQ(sprites.sight.width, 0);
  EXPECT_EQ(sprites.sight.storeWords, 1001);
  EXPECT_EQ(sprites.underPanel.storeWords, 6001);
}

TEST_F(SceneSprites, LoadingTakesTheFirst566RandomValues) {
  const float next = platform::Random();
  platform::ResetRandom();
  for (int i = 0; i < 566; ++i) platform::Random();
  EXPECT_EQ(next, platform::Random());
}

TEST_F(SceneSprites, PanelHasFaceShadowButtonFieldsAndBlankCorners) {
  const Point corner{200, 40};
  auto at = [&](int x, int y) { return ImageAt(sprites.panel, corner, x, y); };
  // The two button fields, 64 x 16 at y 96-111: colour 0 with the words in dark grey on row 14.
  for (const int left : {224, 328}) {
    for (int y = 96; y <= 111; ++y) {
      for (int x = left; x < left + 64; ++x) {
        const int c = at(x, y);
        ASSERT_TRUE(c == kSky || (c == kGrey && y >= 104)) << x << "," << y << " is " << c;
      }
      EXPECT_EQ(at(left - 1, y), kLightGreen) << "face left of the field at y " << y;
      EXPECT_EQ(at(left + 64, y), kLightGreen) << "face right of the field at y " << y;
    }
  }
  // Dark grey letters only in the word columns: BEGIN 31-35, EXIT 44-47.
  auto hasInk = [&](int column) {
    for (int y = 104; y <= 111; ++y)
      for (int x = 8 * (column - 1); x < 8 * column; ++x)
        if (at(x, y) == kGrey) return true;
    return false;
  };
  for (int column = 29; column <= 36; ++column)
    EXPECT_EQ(hasInk(column), column >= 31 && column <= 35) << "column " << column;
  for (int column = 42; column <= 49; ++column)
    EXPECT_EQ(hasInk(column), column >= 44 && column <= 47) << "column " << column;
  // Face, outline, shadow strips and the two blank corners.
  EXPECT_EQ(at(300, 60), kLightGreen);
  EXPECT_EQ(at(220, 90), kLightGreen);
  for (int x = 200; x <= 430; ++x) {
    EXPECT_EQ(at(x, 40), kGrey);
    EXPECT_EQ(at(x, 115), kGrey);
  }
  const auto& panel = sprites.panel;
  EXPECT_EQ(ColoursIn(panel, 431 - 200, 50 - 40, 445 - 200, 125 - 40), std::vector<int>{kGrey});
  EXPECT_EQ(ColoursIn(panel, 220 - 200, 116 - 40, 445 - 200, 125 - 40), std::vector<int>{kGrey});
  EXPECT_EQ(ColoursIn(panel, 0, 116 - 40, 219 - 200, 125 - 40), std::vector<int>{kSky});
  EXPECT_EQ(ColoursIn(panel, 431 - 200, 0, 445 - 200, 49 - 40), std::vector<int>{kSky});
}

TEST_F(SceneSprites, JetsShareOneBoxWithTheCanopyAtTheSameOffset) {
  ASSERT_EQ(sprites.evader.width, sprites.attacker.width);
  ASSERT_EQ(sprites.evader.height, sprites.attacker.height);
  // In both jets every green pixel lies in the canopy's box about (46,14), radii 8 and 4.
  for (const Image* jet : {&sprites.evader, &sprites.attacker}) {
    int greens = 0;
    for (int y = 0; y < jet->height; ++y) {
      for (int x = 0; x < jet->width; ++x) {
        if (jet->at(x, y) != 2) continue;
        ++greens;
        EXPECT_LE(std::abs(x - 46), 8) << x << "," << y;
        EXPECT_LE(std::abs(y - 14), 4) << x << "," << y;
      }
    }
    EXPECT_GT(greens, 4);
    // The wing line at y 50 clear of the engines, and the fin's tip (50,36), grey in both.
    for (int x = 10; x <= 90; ++x) {
      if (std::abs(x - 30) <= 8 || std::abs(x - 70) <= 8) continue;
      EXPECT_EQ(jet->at(x - 4, 50 - 32), kGrey) << x;
    }
    EXPECT_EQ(jet->at(50 - 4, 36 - 32), kGrey);
  }
  // Evader: red engines with yellow centres; attacker: solid grey engines.
  for (const int cx : {30, 70}) {
    EXPECT_EQ(sprites.evader.at(cx - 4, 48 - 32), kYellow) << cx;
    EXPECT_EQ(sprites.evader.at(cx - 4 - 6, 48 - 32), kRed) << cx;
    EXPECT_EQ(sprites.attacker.at(cx - 4, 46 - 32), kGrey) << cx;
  }
}

TEST_F(SceneSprites, WreckHasTheFirstSmokeDots) {
  const Point corner{0, 28};
  // (62,44) and (52,39) lie clear of the wreck's outlines; (29,50) is on the wing line.
  for (const Point dot : {Point{62, 44}, Point{52, 39}, Point{29, 50}}) {
    EXPECT_EQ(ImageAt(sprites.wreck, corner, dot.x, dot.y), kGrey) << dot.x << "," << dot.y;
  }
  // The dots stay within x 4-86, y 32-55: the four pixel columns at the left are sky.
  EXPECT_EQ(ColoursIn(sprites.wreck, 0, 0, 3, 27), std::vector<int>{kSky});
  // The wreck is grey and sky only.
  EXPECT_EQ(ColoursIn(sprites.wreck, 0, 0, 96, 27), (std::vector<int>{kSky, kGrey}));
}

TEST_F(SceneSprites, BurstRaysStartAtTheCentreAndEndWhereTheirTurnsSay) {
  const Point corner{26, 62};
  // Every ray starts at (100,100), (74,38) of the image; the last ray drawn is red.
  EXPECT_EQ(sprites.burst.at(74, 38), kRed);
  // The first red ray: turn 55, length 17, ends at (67,90); the second yellow ray: turn 36,
  // length 19, ends at (73,85).
  EXPECT_EQ(ImageAt(sprites.burst, corner, 67, 90), kRed);
  EXPECT_EQ(ImageAt(sprites.burst, corner, 73, 85), kYellow);
  platform::ResetRandom();
  for (int i = 0; i < 402; ++i) platform::Random();
  EXPECT_EQ(platform::ToInteger(platform::Random() * 40), 17);
  EXPECT_EQ(platform::ToInteger(platform::Random() * 360), 55);
  EXPECT_EQ(platform::ToInteger(platform::Random() * 30), 19);
  EXPECT_EQ(platform::ToInteger(platform::Random() * 360), 36);
  // Only the two ray colours on colour 0, and clockAngle keeps the last turn.
  EXPECT_EQ(ColoursIn(sprites.burst, 0, 0, 155, 76), (std::vector<int>{kSky, kRed, kYellow}));
  EXPECT_NE(flow::game.clockAngle, 0.0f);
}

// ---- 3. Cockpit and clock --------------------------------------------------------------------

TEST_F(SceneTest, LoadingAndCockpitTakeUnderTwoEmulatedSeconds) {
  flow::StartUp();
  scene::BuildSprites();
  scene::BuildCockpit();
  const double seconds = platform::SecondsOf(platform::Now());
  EXPECT_LT(seconds, 2.0);
  RecordProperty("cockpitReadySeconds", std::to_string(seconds));
  // The two phases and the clock's start, in order.
  std::vector<std::string> marks;
  for (const std::string& line : host.Texts())
    if (line.rfind("phase ", 0) == 0 || line.rfind("trap secondTrap", 0) == 0)
      marks.push_back(line);
  EXPECT_EQ(marks, (std::vector<std::string>{
                       PhaseLine(flow::phase::kStartUp), PhaseLine(flow::phase::kBuildSprites),
                       PhaseLine(flow::phase::kBuildCockpit), "trap secondTrap On"}));
}

TEST_F(SceneCockpit, LeavesTheSightCapturedTheClockBoundAndPageZeroActive) {
  EXPECT_EQ(Display().activePage, 0);
  EXPECT_EQ(flow::game.clockAngle, 0.0f);
  EXPECT_EQ(platform::secondTrap.handlerName(), std::string("ClockTick"));
  EXPECT_EQ(platform::secondTrap.parameter(), 1);
  // The sight: four light grey strokes on colour 0 round an open centre.
  const Image& sight = sprites.sight;
  ASSERT_EQ(sight.width, 81);
  ASSERT_EQ(sight.height, 41);
  EXPECT_EQ(sight.storeWords, 1001);
  for (int y = 0; y < sight.height; ++y) {
    for (int x = 0; x < sight.width; ++x) {
      const int sx = x + 280;
      const int sy = y + 60;
      const bool stroke =
          (sx == 319 && (sy <= 70 || sy >= 90)) || (sy == 80 && (sx <= 300 || sx >= 340));
      ASSERT_EQ(sight.at(x, y), stroke ? kLightGrey : kSky) << sx << "," << sy;
      ASSERT_EQ(At(sx, sy), sight.at(x, y)) << "the strokes stay on the cockpit";
    }
  }
}

TEST_F(SceneCockpit, WindscreenAndStrutWedgesStayColourZero) {
  const struct {
    const char* name;
    const Polygon& shape;
  } openings[] = {
      {"windscreen", kWindscreen}, {"left wedge", kLeftWedge}, {"right wedge", kRightWedge}};
  for (const auto& o : openings) {
    int checked = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (!WellInside(o.shape, x, y)) continue;
        ++checked;
        const bool sightArea = x >= 280 && x <= 360 && y >= 60 && y <= 100;
        ASSERT_EQ(At(x, y), sightArea ? sprites.sight.at(x - 280, y - 60) : kSky)
            << o.name << " at " << x << "," << y;
      }
    }
    EXPECT_GT(checked, 1000) << o.name;
  }
}

TEST_F(SceneCockpit, BodyIsCyanAroundTheInstruments) {
  // Every pixel clear of the openings, gauges, hood and score box is cyan.
  auto nearOrIn = [](const Polygon& p, int x, int y) {
    return InsidePolygon(p, x, y) || EdgeDistance(p, x, y) <= 1.5;
  };
  int cyan = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (nearOrIn(kWindscreen, x, y) || nearOrIn(kLeftWedge, x, y) ||
          nearOrIn(kRightWedge, x, y) || nearOrIn(kHood, x, y))
        continue;
      if (GaugeRadius({575, 171}, x, y) <= 37.5 || GaugeRadius({65, 171}, x, y) <= 37.5) continue;
      if (x >= 249 && x <= 392 && y >= 162 && y <= 180) continue;
      ++cyan;
      ASSERT_EQ(At(x, y), kCyan) << x << "," << y;
    }
  }
  EXPECT_GT(cyan, 20000);
  EXPECT_EQ(At(71, 0), kCyan);
}

TEST_F(SceneCockpit, BothGaugesHaveRedRingsAndLightGreenFaces) {
  const struct {
    const char* name;
    Point centre;
    double ringFrom, ringTo;  // strictly between the rims, in radius units
  } gauges[] = {{"clock", {575, 171}, 32.0, 34.0}, {"left gauge", {65, 171}, 31.0, 34.0}};
  for (const auto& g : gauges) {
    int ring = 0;
    int face = 0;
    for (int y = g.centre.y - 16; y <= std::min(g.centre.y + 16, kScreenHeight - 1); ++y) {
      for (int x = g.centre.x - 37; x <= g.centre.x + 37; ++x) {
        const double r = GaugeRadius(g.centre, x, y);
        if (r >= g.ringFrom && r <= g.ringTo) {
          ++ring;
          ASSERT_EQ(At(x, y), kRed) << g.name << " ring at " << x << "," << y;
        }
        // The face within radius 26, apart from the marks, hub, bar and hand near the axes.
        const bool onMarks = std::abs(y - g.centre.y) <= 2 || std::abs(x - g.centre.x) <= 4;
        if (r <= 26 && !onMarks) {
          ++face;
          ASSERT_EQ(At(x, y), kLightGreen) << g.name << " face at " << x << "," << y;
        }
      }
    }
    EXPECT_GT(ring, 50) << g.name;
    EXPECT_GT(face, 400) << g.name;
    // The paints' start points, 14 pixels above the centres, are in the rings.
    EXPECT_EQ(At(g.centre.x, g.centre.y - 14), kRed) << g.name;
  }
  // The clock's tick marks and its first hand, straight up to (575,161).
  for (const Point p : {Point{575, 160}, Point{575, 182}, Point{548, 171}, Point{602, 171}})
    EXPECT_EQ(At(p.x, p.y), kGrey) << p.x << "," << p.y;
  for (int y = 161; y <= 171; ++y) EXPECT_EQ(At(575, y), kRed) << y;
  // The left gauge's hub and bar.
  EXPECT_EQ(At(65, 171), kGrey);
  for (int x = 50; x <= 80; ++x) EXPECT_EQ(At(x, 171), kGrey) << x;
  EXPECT_EQ(At(50, 169), kGrey);
  EXPECT_EQ(At(80, 173), kGrey);
}

TEST_F(SceneCockpit, HoodIsGreyAndScoreBoxShowsSevenZeros) {
  // A pixel or two at the legs' points, where the two lines meet corner to corner, stays cyan.
  int hood = 0;
  for (int y = 140; y < kScreenHeight; ++y) {
    for (int x = 100; x < 540; ++x) {
      if (!WellInside(kHood, x, y, 1.0)) continue;
      ++hood;
      ASSERT_EQ(At(x, y), kGrey) << x << "," << y;
    }
  }
  EXPECT_GT(hood, 2500);
  EXPECT_EQ(At(320, 152), kCyan) << "between the hood's legs";
  // The box is grey round a colour 0 strip over columns 35-47 of row 22 (x 272-375, y 168-175),
  // with dark grey zeros in columns 38-44.
  for (int y = 162; y <= 180; ++y) {
    for (int x = 249; x <= 392; ++x) {
      const bool strip = x >= 272 && x <= 375 && y >= 168 && y <= 175;
      const bool digits = strip && x >= 8 * 37 && x < 8 * 44;
      const int c = At(x, y);
      if (!strip) {
        ASSERT_EQ(c, kGrey) << x << "," << y;
      } else if (!digits) {
        ASSERT_EQ(c, kSky) << x << "," << y;
      } else {
        const auto& glyph = platform::Glyph('0');
        const bool ink = glyph[y - 168] & (0x80 >> (x % 8));
        ASSERT_EQ(c, ink ? kGrey : kSky) << x << "," << y;
      }
    }
  }
}

TEST_F(SceneTest, FirstTickComesOneSecondAfterTheBindingAndLeavesTheTopOfTheOldHand) {
  scene::BuildSprites();
  scene::BuildCockpit();
  const platform::Cycles bound = platform::Now() - 2 * platform::kCost.step;
  while (flow::game.clockAngle == 0.0f) platform::PollEvents();
  const double after = platform::SecondsOf(platform::Now() - bound);
  EXPECT_GE(after, 1.0);
  EXPECT_LT(after, 1.01);
  EXPECT_EQ(flow::game.clockAngle, -6.0f);
  EXPECT_EQ(host.Traced("handler ClockTick"), 1);
  EXPECT_EQ(At(575, 161), kRed);
  EXPECT_EQ(At(575, 162), kRed);
  EXPECT_EQ(At(575, 160), kGrey);
  EXPECT_EQ(At(575, 163), kLightGreen);  // erased; the new hand's top is at (577,163)
  EXPECT_EQ(At(577, 163), kRed);
  EXPECT_EQ(At(575, 171), kRed);
}

TEST_F(SceneClock, HandEndPointsAtTheQuarterTurns) {
  const struct {
    float before, after;
    Point end;
  } cases[] = {{0, -6, {577, 163}},
               {-84, -90, {594, 171}},
               {-174, -180, {575, 179}},
               {-264, -270, {556, 171}}};
  for (const auto& c : cases) {
    flow::game.clockAngle = c.before;
    scene::ClockTick();
    EXPECT_EQ(flow::game.clockAngle, c.after);
    EXPECT_EQ(At(c.end.x, c.end.y), kRed) << c.after;
    // One pixel further along the same direction is not part of the hand.
    const int beyondX = c.end.x + (c.end.x > 575) - (c.end.x < 575);
    const int beyondY = c.end.y + (c.end.y > 171) - (c.end.y < 171);
    EXPECT_NE(At(beyondX, beyondY), kRed) << c.after;
  }
}

TEST_F(SceneClock, TickErasesTheOldHand) {
  scene::ClockTick();
  scene::ClockTick();
  EXPECT_EQ(flow::game.clockAngle, -12.0f);
  EXPECT_EQ(At(577, 163), kLightGreen) << "the hand at -6 is gone";
  EXPECT_EQ(At(579, 163), kRed) << "the hand at -12";
}

TEST_F(SceneClock, HandResetsOnlyBelowMinus354) {
  const struct {
    float before, after;
  } cases[] = {{-348, -354}, {-354, -360}, {-360, -6}, {-355, -6}};
  for (const auto& c : cases) {
    flow::game.clockAngle = c.before;
    scene::ClockTick();
    EXPECT_EQ(flow::game.clockAngle, c.after) << c.before;
  }
  // Upright at -360, then the next tick erases it and draws at -6.
  flow::game.clockAngle = -354;
  scene::ClockTick();
  for (int y = 163; y <= 171; ++y) EXPECT_EQ(At(575, y), kRed) << y;
  scene::ClockTick();
  EXPECT_EQ(At(575, 163), kLightGreen);
  EXPECT_EQ(At(577, 163), kRed);
}

TEST_F(SceneClock, SixtyTicksMakeOneTurnAndLeaveOnlyTheUprightHand) {
  scene::ClockTick();  // the first tick trims the longer hand of the drawing
  const Page before = PageOf(0);
  for (int i = 0; i < 60; ++i) scene::ClockTick();
  EXPECT_EQ(flow::game.clockAngle, -6.0f);
  EXPECT_TRUE(PageOf(0) == before);
}

// Pictures for the eye: with KORVELIN_PICTURES set to a folder, the loading page, the cockpit as
// shown and a sheet of the six images are written there as PNGs.
TEST_F(SceneTest, WritesPicturesWhenAskedTo) {
  const char* folder = std::getenv("KORVELIN_PICTURES");
  if (folder == nullptr) GTEST_SKIP() << "KORVELIN_PICTURES not set";
  const std::filesystem::path dir(folder);
  std::filesystem::create_directories(dir);
  scene::BuildSprites();
  const auto palette = hosts::ShownPalette();
  EXPECT_TRUE(hosts::WritePagePng((dir / "loading.png").string(), PageOf(1), palette, 2, 4));
  scene::BuildCockpit();
  platform::SetGraphicsScreen(0, 0);
  platform::SetColours(8, 9);
  Page shown;
  platform::ComposeShown(shown);
  EXPECT_TRUE(hosts::WritePagePng((dir / "cockpit.png").string(), shown, palette, 2, 4));
  // The sheet: the six images side by side on colour 0.
  Page sheet{};
  const struct {
    const Image& image;
    Point at;
  } placed[] = {{sprites.evader, {8, 8}},  {sprites.attacker, {112, 8}},
                {sprites.wreck, {216, 8}}, {sprites.burst, {324, 8}},
                {sprites.sight, {8, 100}}, {sprites.panel, {390, 100}}};
  for (const auto& p : placed)
    for (int y = 0; y < p.image.height; ++y)
      for (int x = 0; x < p.image.width; ++x) sheet[p.at.y + y][p.at.x + x] = p.image.at(x, y);
  EXPECT_TRUE(hosts::WritePagePng((dir / "sprites.png").string(), sheet, palette, 3, 3));
}

}  // namespace
