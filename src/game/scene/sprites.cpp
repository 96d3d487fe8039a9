// The loading phase: the loading text, the four tunes, and the five images drawn and captured on
// the hidden page.
//
//   1. Loading screen and tunes - the text on page 1, droneTune to fallTune
//   2. Panel and jets           - panel, evader, attacker
//   3. Wreck and burst          - the two pictures that take the random sequence
#include "game/scene/sprites.h"

#include <cstdint>
#include <string>

#include "game/flow/game_state.h"
#include "game/flow/phases.h"
#include "game/scene/colours.h"
#include "game/scene/turtle_text.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/random.h"
#include "platform/sound.h"

namespace scene {

SpriteSet sprites;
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

using colour::kCanopy;
using colour::kFace;
using colour::kFlame;
using colour::kForeground;
using colour::kRing;

/// Both jets are drawn in this rectangle of the page and captured from it.
constexpr platform::Point kJetTopLeft{4, 32};
constexpr platform::Point kJetBottomRight{96, 55};

/// The length of the burst's next ray, in turtle units; 0 at program start.
float rayLength = 0;

// ---- 1. Loading screen and tunes -------------------------------------------------------------

void SetTune(std::string& tune, const char* name, const char* text) {
  // The tune's own address is registered, so callers pass one of the globals, which last for the
  // whole run.
  tune = text;
  platform::ShareMusicVariable(name, &tune);
}

void LoadingScreen() {
  platform::SetGraphicsScreen(1, 1);
  PollEvents();
  ClearScreen();
  PollEvents();
  platform::Locate(10, 13);
  PollEvents();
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
  // Twelve notes step down by two, from 32 to 10, while L grows from 5 to 60, so the pitch drops
  // and each note is shorter than the last.
  SetTune(fallTune, "fallTune",
          "MB ML N32 L5 N30 L10 N28 L15 N26 L20 N24 L25 N22 L30 N20 L35 N18 L40 N16 L45 N14 L50 "
          "N12 L55 N10 L60");
  PollEvents();
  // Drawing moves to page 0 while page 1 stays on view with the text, so the pictures are built
  // out of sight.
  platform::SetGraphicsScreen(0, 1);
  PollEvents();
  platform::SetColours(kForeground, colour::kSkyBlue);
  PollEvents();
}

// ---- 2. Panel and jets -----------------------------------------------------------------------

void PrintAt(int row, int column, const char* text) {
  platform::Locate(row, column);
  PollEvents();
  platform::PrintText(text, false);
  PollEvents();
}

// The panel's face and outline leave a shadow strip right of them and below them.
constexpr platform::Point kFaceBottomRight{430, 115};
constexpr platform::Point kShadowTopLeft{220, 50};

// The shadow is filled first and the face laid over it, which leaves a strip 15 pixels wide on the
// right (445 - 430) and 10 high below (125 - 115). The shadow starts 20 pixels in and 10 down, so
// two corners of the captured image stay empty.
void TitlePanel() {
  platform::FillBox(kShadowTopLeft, kPanelBottomRight, kForeground);
  PollEvents();
  platform::FillBox(kPanelTopLeft, kFaceBottomRight, kFace);
  PollEvents();
  platform::DrawBox(kPanelTopLeft, kFaceBottomRight, kForeground);
  PollEvents();
  PrintAt(13, 29, "        ");
  PrintAt(14, 29, "  BEGIN ");
  PrintAt(13, 42, "        ");
  PrintAt(14, 42, "  EXIT  ");
  CaptureImage(kPanelTopLeft, kPanelBottomRight, sprites.panel);
  PollEvents();
  ClearScreen();
  PollEvents();
}

// Later shapes cover earlier ones: the wing fill takes the canopy's lower part and the engines go
// over the wings. Paint spreads until it meets its border colour, so an engine's red fill runs
// over the grey wing inside its ring.
void EvadingJet() {
  DrawCircle({50, 46}, 8, kCanopy, 0.5);
  PollEvents();
  Paint({50, 46}, kCanopy, kCanopy);
  PollEvents();
  DrawLine({10, 50}, {90, 50}, kForeground);
  PollEvents();
  DrawLineTo({51, 44}, kForeground);
  PollEvents();
  DrawLineTo({10, 50}, kForeground);
  PollEvents();
  Paint({50, 47}, kForeground, kForeground);
  PollEvents();
  SetPixel({44, 50});
  PollEvents();
  DrawLineTo({50, 36}, kForeground);
  PollEvents();
  DrawLineTo({55, 50}, kForeground);
  PollEvents();
  Paint({50, 42}, kForeground, kForeground);
  PollEvents();
  DrawCircle({30, 48}, 8, kRing);
  PollEvents();
  Paint({30, 48}, kRing, kRing);
  PollEvents();
  DrawCircle({30, 48}, 3, kFlame);
  PollEvents();
  Paint({30, 48}, kFlame, kFlame);
  PollEvents();
  DrawCircle({70, 48}, 8, kRing);
  PollEvents();
  Paint({70, 48}, kRing, kRing);
  PollEvents();
  DrawCircle({70, 48}, 3, kFlame);
  PollEvents();
  Paint({70, 48}, kFlame, kFlame);
  PollEvents();
  CaptureImage(kJetTopLeft, kJetBottomRight, sprites.evader);
  PollEvents();
  ClearScreen();
  PollEvents();
}

// Here the wing is filled before the canopy is outlined, so the wing's upper edge bounds the green
// fill and only the part of the ellipse above it turns green.
void AttackingJet() {
  DrawLine({10, 50}, {90, 50}, kForeground);
  PollEvents();
  DrawLineTo({51, 45}, kForeground);
  PollEvents();
  DrawLineTo({10, 50}, kForeground);
  PollEvents();
  Paint({50, 47}, kForeground, kForeground);
  PollEvents();
  DrawCircle({50, 46}, 8, kForeground, 0.5);
  PollEvents();
  Paint({50, 43}, kCanopy, kForeground);
  PollEvents();
  SetPixel({46, 50});
  PollEvents();
  DrawLineTo({50, 36}, kForeground);
  PollEvents();
  DrawLineTo({55, 50}, kForeground);
  PollEvents();
  // This point lies above the canopy's top edge (46 - 8 * 0.5 = 42), so only the fin's tip is
  // filled and the canopy keeps its green.
  Paint({50, 40}, kForeground, kForeground);
  PollEvents();
  DrawCircle({30, 48}, 7, kForeground);
  PollEvents();
  DrawCircle({70, 48}, 7, kForeground);
  PollEvents();
  // The engine fills start at y 46, above the wing edge, which passes near 47.5 here; a start on
  // the wing would already be on the border colour and fill nothing.
  Paint({30, 46}, kForeground, kForeground);
  PollEvents();
  Paint({70, 46}, kForeground, kForeground);
  PollEvents();
  CaptureImage(kJetTopLeft, kJetBottomRight, sprites.attacker);
  PollEvents();
  ClearScreen();
  PollEvents();
}

// ---- 3. Wreck and burst ----------------------------------------------------------------------

constexpr int kSmokeDots = 201;
constexpr int kBurstRays = 41;  // of each colour

// The wing and fin get no Paint of their own, so they stay outlines around the filled canopy.
void Wreck() {
  DrawCircle({50, 46}, 8, kForeground, 0.5);
  PollEvents();
  Paint({50, 46}, kForeground, kForeground);
  PollEvents();
  DrawLine({10, 50}, {90, 50}, kForeground);
  PollEvents();
  DrawLineTo({51, 45}, kForeground);
  PollEvents();
  DrawLineTo({10, 50}, kForeground);
  PollEvents();
  SetPixel({44, 50});
  PollEvents();
  DrawLineTo({50, 36}, kForeground);
  PollEvents();
  DrawLineTo({55, 50}, kForeground);
  PollEvents();
  DrawCircle({30, 48}, 8, kForeground);
  PollEvents();
  Paint({30, 48}, kForeground, kForeground);
  PollEvents();
  DrawCircle({70, 48}, 8, kForeground);
  PollEvents();
  Paint({70, 48}, kForeground, kForeground);
  PollEvents();
  // Each dot takes two random numbers, x first, 402 in all, so another count or order also changes
  // the burst drawn afterwards. A Random() of 0.5 gives x = 0.5 * 82 + 4 = 45.
  for (int dot = 0; dot < kSmokeDots; ++dot) {
    const std::int16_t x = ToInteger(Random() * 82 + 4);
    PollEvents();
    const std::int16_t y = ToInteger(Random() * 23 + 32);
    PollEvents();
    SetPixel({x, y}, kForeground);
    PollEvents();
  }
  CaptureImage({0, 28}, {96, 55}, sprites.wreck);
  PollEvents();
  ClearScreen();
  PollEvents();
}

// Each yellow ray uses the length and turn picked at the end of the pass before; the first takes
// the clock's angle as it stands and, after ResetScene, a length of 0. Yellow lengths scale to 30
// and red ones to 40, so red reaches further out. The N in each command brings the pen back to the
// centre, so all rays share one origin.
void Burst() {
  // The angle is borrowed from the cockpit clock; StartClock sets it back to 0.
  float& turn = flow::game.clockAngle;
  SetPixel({100, 100});
  PollEvents();
  for (int ray = 0; ray < kBurstRays; ++ray) {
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

// LoadingScreen has to come first, as it selects the hidden page and the colours; each picture
// then clears the page for the next. The images' store sizes are set by ResetScene, not here.
void BuildSprites() {
  platform::EnterPhase(flow::phase::kBuildSprites);
  LoadingScreen();
  TitlePanel();
  EvadingJet();
  AttackingJet();
  Wreck();
  Burst();
}

// The tunes are cleared in place, so the addresses SetTune registered still belong to the same
// strings.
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
  rayLength = 0;
}

}  // namespace scene
