// The loading phase: the loading text, the four tunes, and the five images drawn and captured on
// the hidden page.
//
//   1. Loading screen and tunes - the text on page 1, droneTune to fallTune
//   2. Panel and jets           - panel, evader, attacker
//   3. Wreck and burst          - the two pictures that take the random sequence
#include "scene/sprites.h"

#include <cstdint>
#include <string>

#include "flow/game.h"
#include "flow/game_state.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/random.h"
#include "platform/sound.h"
#include "scene/turtle_text.h"

namespace scene {

// ResetScene sets the store sizes, the functions below capture five of the images, and the
// cockpit's GunSight captures the sight.
SpriteSet sprites;
// SetTune passes out the addresses of these four strings, so they live at namespace scope and are
// cleared in place, not replaced.
std::string droneTune;
std::string idleTune;
std::string gunTune;
std::string fallTune;

using platform::CaptureImage;
using platform::ClearScreen;
using platform::DrawCircle;
using platform::DrawLine;
using platform::DrawLineTo;
using platform::Paint;
using platform::PollEvents;
using platform::Random;
using platform::SetPixel;
using platform::ToInteger;

namespace {

/// Store sizes of the images' blocks, 16-bit words.
constexpr int kPanelStoreWords = 6001;
constexpr int kJetStoreWords = 601;
constexpr int kWreckStoreWords = 1001;
constexpr int kBurstStoreWords = 3501;
constexpr int kSightStoreWords = 1001;

constexpr int kForeground = 8;  // dark grey: text, outlines, jets
constexpr int kSkyBlue = 9;     // what colour 0 shows as

/// The length of the burst's next ray, in turtle units; 0 at program start.
float rayLength = 0;

// ---- 1. Loading screen and tunes -------------------------------------------------------------

void SetTune(std::string& tune, const char* name, const char* text) {
  tune = text;
  platform::ShareMusicVariable(name, &tune);
}

// The text goes to page 1, which stays in view while the images are drawn on page 0. The page
// switch and the colours set at the end are what the drawing functions after it rely on.
void LoadingScreen() {
  platform::SetGraphicsScreen(1, 1);
  PollEvents();
  ClearScreen();
  PollEvents();
  platform::Locate(10, 13);
  PollEvents();
  // The 56 characters from column 13 end at column 68, leaving 12 columns free on both sides.
  platform::PrintText("PLEASE STAND BY COMMANDER . . . . . . . LOADING KORVELIN", true);
  PollEvents();
  SetTune(droneTune, "droneTune",
          "N1 L2 N1 L2 N1 L2 N2 L2 N2 L2 N2 L2 N1 L2 N1 L2 N2 L2 N2 L2 N3 L2 N3 L2 N2 L2 N2 L2 "
          "N2 L2");
  PollEvents();
  SetTune(idleTune, "idleTune", "N4 L22 N4 L22 N4 L22 N4 L22 N4 L22 N4 L22 N4 L22 N4 L22");
  PollEvents();
  SetTune(gunTune, "gunTune", "MB N6 L64 P48 N6 L64 P48 N6 L64 P48");
  PollEvents();
  SetTune(fallTune, "fallTune",
          "MB ML N32 L5 N30 L10 N28 L15 N26 L20 N24 L25 N22 L30 N20 L35 N18 L40 N16 L45 N14 L50 "
          "N12 L55 N10 L60");
  PollEvents();
  platform::SetGraphicsScreen(0, 1);
  PollEvents();
  platform::SetColours(kForeground, kSkyBlue);
  PollEvents();
}

// ---- 2. Panel and jets -----------------------------------------------------------------------

void PrintAt(int row, int column, const char* text) {
  platform::Locate(row, column);
  PollEvents();
  platform::PrintText(text, false);
  PollEvents();
}

// The dark box goes down first, so the light face drawn over it leaves only a shadow at the right
// and bottom. The capture takes in both.
void TitlePanel() {
  platform::FillBox({220, 50}, {445, 125}, 8);
  PollEvents();
  platform::FillBox({200, 40}, {430, 115}, 10);
  PollEvents();
  platform::DrawBox({200, 40}, {430, 115}, 8);
  PollEvents();
  // Printing fills whole 8x8 cells, blanks included, with colour 0 behind the ink. The two rows of
  // 8 characters thus cut a button out of the face: x 224 to 287, y 96 to 111.
  PrintAt(13, 29, "        ");
  PrintAt(14, 29, "  BEGIN ");
  PrintAt(13, 42, "        ");
  PrintAt(14, 42, "  EXIT  ");
  CaptureImage({200, 40}, {445, 125}, sprites.panel);
  PollEvents();
  ClearScreen();
  PollEvents();
}

void EvadingJet() {
  DrawCircle({50, 46}, 8, 2, 0.5);
  PollEvents();
  Paint({50, 46}, 2, 2);
  PollEvents();
  DrawLine({10, 50}, {90, 50}, 8);
  PollEvents();
  DrawLineTo({51, 44}, 8);
  PollEvents();
  DrawLineTo({10, 50}, 8);
  PollEvents();
  Paint({50, 47}, 8, 8);
  PollEvents();
  // This dot lies on the wing's base line and gives DrawLineTo its starting point for the fin.
  SetPixel({44, 50});
  PollEvents();
  DrawLineTo({50, 36}, 8);
  PollEvents();
  DrawLineTo({55, 50}, 8);
  PollEvents();
  Paint({50, 42}, 8, 8);
  PollEvents();
  // The large disc must come before the small one: its fill stops only at colour 4 and would run
  // over a yellow centre already there.
  DrawCircle({30, 48}, 8, 4);
  PollEvents();
  Paint({30, 48}, 4, 4);
  PollEvents();
  DrawCircle({30, 48}, 3, 14);
  PollEvents();
  Paint({30, 48}, 14, 14);
  PollEvents();
  DrawCircle({70, 48}, 8, 4);
  PollEvents();
  Paint({70, 48}, 4, 4);
  PollEvents();
  DrawCircle({70, 48}, 3, 14);
  PollEvents();
  Paint({70, 48}, 14, 14);
  PollEvents();
  CaptureImage({4, 32}, {96, 55}, sprites.evader);
  PollEvents();
  ClearScreen();
  PollEvents();
}

void AttackingJet() {
  DrawLine({10, 50}, {90, 50}, 8);
  PollEvents();
  DrawLineTo({51, 45}, 8);
  PollEvents();
  DrawLineTo({10, 50}, 8);
  PollEvents();
  Paint({50, 47}, 8, 8);
  PollEvents();
  DrawCircle({50, 46}, 8, 8, 0.5);
  // The wing is already drawn, so this fill, bounded by colour 8, keeps to the part of the canopy
  // above it.
  PollEvents();
  Paint({50, 43}, 2, 8);
  PollEvents();
  SetPixel({46, 50});
  PollEvents();
  DrawLineTo({50, 36}, 8);
  PollEvents();
  DrawLineTo({55, 50}, 8);
  PollEvents();
  Paint({50, 40}, 8, 8);
  PollEvents();
  DrawCircle({30, 48}, 7, 8);
  PollEvents();
  DrawCircle({70, 48}, 7, 8);
  PollEvents();
  // The seed is above the circle's centre because the wing's edge passes there: at x 30 it is at
  // 50 - 5 * 20 / 41, about y 48, already in the border colour.
  Paint({30, 46}, 8, 8);
  PollEvents();
  Paint({70, 46}, 8, 8);
  PollEvents();
  CaptureImage({4, 32}, {96, 55}, sprites.attacker);
  PollEvents();
  ClearScreen();
  PollEvents();
}

// ---- 3. Wreck and burst ----------------------------------------------------------------------

constexpr int kSmokeDots = 201;
constexpr int kBurstRays = 41;  // of each colour

void Wreck() {
  DrawCircle({50, 46}, 8, 8, 0.5);
  PollEvents();
  Paint({50, 46}, 8, 8);
  PollEvents();
  DrawLine({10, 50}, {90, 50}, 8);
  PollEvents();
  DrawLineTo({51, 45}, 8);
  PollEvents();
  DrawLineTo({10, 50}, 8);
  PollEvents();
  SetPixel({44, 50});
  PollEvents();
  DrawLineTo({50, 36}, 8);
  PollEvents();
  DrawLineTo({55, 50}, 8);
  PollEvents();
  DrawCircle({30, 48}, 8, 8);
  PollEvents();
  Paint({30, 48}, 8, 8);
  PollEvents();
  DrawCircle({70, 48}, 8, 8);
  PollEvents();
  Paint({70, 48}, 8, 8);
  PollEvents();
  for (int dot = 0; dot < kSmokeDots; ++dot) {
    // Two random numbers go to a dot, x before y; 0.5 gives x 45. Changing the order or the count
    // alters this picture and the burst, which continues the same sequence.
    const std::int16_t x = ToInteger(Random() * 82 + 4);
    PollEvents();
    const std::int16_t y = ToInteger(Random() * 23 + 32);
    PollEvents();
    SetPixel({x, y}, 8);
    PollEvents();
  }
  // The corner is 4 pixels further left and up than the jets' (4, 32), so the wreck sits 4 pixels
  // further in within its image.
  CaptureImage({0, 28}, {96, 55}, sprites.wreck);
  PollEvents();
  ClearScreen();
  PollEvents();
}

// Borrows the clock's angle as the ray's direction and leaves a random value in it; StartClock
// later sets it to 0.
void Burst() {
  float& turn = flow::game.clockAngle;
  SetPixel({100, 100});
  PollEvents();
  for (int ray = 0; ray < kBurstRays; ++ray) {
    // N returns the pen to (100, 100) after the stroke, so the rays share one centre. This ray
    // uses the length and angle drawn at the end of the previous pass; after ResetScene the first
    // has length 0.
    platform::TurtleDraw(WithNumber("TA=", turn) + WithNumber("C14NU=", rayLength));
    PollEvents();
    rayLength = Random() * 40;
    PollEvents();
    turn = Random() * 360;
    PollEvents();
    platform::TurtleDraw(WithNumber("TA=", turn) + WithNumber("C4NU=", rayLength));
    PollEvents();
    rayLength = Random() * 30;
    PollEvents();
    turn = Random() * 360;
    PollEvents();
  }
  CaptureImage({26, 62}, {181, 138}, sprites.burst);
  PollEvents();
  ClearScreen();
  PollEvents();
}

platform::Image EmptyImage(int storeWords) {
  platform::Image image;
  image.storeWords = storeWords;
  return image;
}

}  // namespace

// ResetScene must have set the store sizes before this runs. The cockpit has to be built
// afterwards, since the drawing here clears page 0 and changes the clock's angle.
void BuildSprites() {
  platform::EnterPhase(flow::phase::kBuildSprites);
  LoadingScreen();
  TitlePanel();
  EvadingJet();
  AttackingJet();
  Wreck();
  Burst();
}

void ResetScene() {
  sprites.panel = EmptyImage(kPanelStoreWords);
  sprites.underPanel = EmptyImage(kPanelStoreWords);
  sprites.evader = EmptyImage(kJetStoreWords);
  sprites.attacker = EmptyImage(kJetStoreWords);
  sprites.wreck = EmptyImage(kWreckStoreWords);
  sprites.burst = EmptyImage(kBurstStoreWords);
  sprites.sight = EmptyImage(kSightStoreWords);
  droneTune.clear();
  idleTune.clear();
  gunTune.clear();
  fallTune.clear();
  // Without this, a second run's first ray would keep the last length of the run before.
  rayLength = 0;
}

}  // namespace scene
