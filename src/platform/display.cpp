// The display's state and its screen modes, colours and the picture hosts read.
//
//   1. State            - the one DisplayState
//   2. Screens, colours - SetGraphicsScreen, SetTextScreen, SetColours, ClearScreen
//   3. Inspection       - ComposeShown, ShownRgb, PaletteRgb, ResetDisplay
#include "platform/display.h"

#include <cassert>

#include "platform/display_internal.h"
#include "platform/machine.h"
#include "platform/scan.h"

namespace platform {

using display_internal::HomeCursor;
using display_internal::State;

// ---- 1. State --------------------------------------------------------------------------------

namespace {

// A full clear covers 128,000 pixels; at 5 cycles each that charges 640,000 cycles, about 13.3 ms
// of emulated time.
constexpr Cycles kPagePixels = static_cast<Cycles>(kScreenWidth) * kScreenHeight;

/// The text screen shows light grey on black.
constexpr std::uint8_t kTextForeground = 7;

void ClearPage(Page& page) {
  for (auto& row : page) row.fill(0);
  Charge(kPagePixels * kCost.fillPixel);
}

// Charged like a whole graphics page, although only 80x25 cells are written.
void ClearText() {
  for (auto& row : State().text) row.fill(' ');
  Charge(kPagePixels * kCost.fillPixel);
}

}  // namespace

// Built on first use, so callers during static initialisation also find it ready. A default
// DisplayState holds zero characters in its text, hence the fill with blanks.
DisplayState& display_internal::State() {
  static DisplayState state = [] {
    DisplayState s;
    for (auto& row : s.text) row.fill(' ');
    return s;
  }();
  return state;
}

const DisplayState& Display() {
  return State();
}

void display_internal::HomeCursor() {
  State().cursorRow = 1;
  State().cursorColumn = 1;
}

// ---- 2. Screens, colours ---------------------------------------------------------------------

void SetGraphicsScreen(int activePage, int visualPage) {
  ScanBeforeChange();
  assert(activePage >= 0 && activePage < 2 && visualPage >= 0 && visualPage < 2);
  DisplayState& s = State();
  // Only the change from text clears and charges both pages (1,280,000 cycles, about 26.7 ms) and
  // resets colours and cursor. A call made in graphics just flips pages, keeping their contents.
  if (!s.graphics) {
    s.graphics = true;
    for (Page& page : s.pages) ClearPage(page);
    s.foreground = 15;
    s.background = 0;
    HomeCursor();
  }
  s.activePage = activePage;
  s.visualPage = visualPage;
}

void SetTextScreen() {
  ScanBeforeChange();
  DisplayState& s = State();
  // The graphics pages keep their old pixels here; the cleared flag makes the next
  // SetGraphicsScreen wipe them.
  s.graphics = false;
  s.activePage = 0;
  s.visualPage = 0;
  s.foreground = kTextForeground;
  s.background = 0;
  ClearText();
  HomeCursor();
}

void SetColours(int foreground, int background) {
  ScanBeforeChange();
  // Only the low four bits count: 16 becomes 0 and -1 becomes 15.
  State().foreground = foreground & 0x0F;
  State().background = background & 0x0F;
}

void ClearScreen() {
  ScanBeforeChange();
  if (State().graphics) {
    // Clears the page being drawn on, which need not be the one shown.
    ClearPage(display_internal::ActivePage());
  } else {
    ClearText();
  }
  HomeCursor();
}

// ---- 3. Inspection ---------------------------------------------------------------------------

void ComposeShown(Page& out) {
  const DisplayState& s = State();
  if (s.graphics) {
    out = s.pages[s.visualPage];
    return;
  }
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const auto& glyph = Glyph(s.text[row][column]);
      for (int gy = 0; gy < 8; ++gy) {
        auto* line = &out[row * 8 + gy][column * 8];
        for (int gx = 0; gx < 8; ++gx) {
          // Bit 7 is the leftmost pixel: gx 0 tests 0x80, gx 7 tests 0x01.
          line[gx] = (glyph[gy] & (0x80 >> gx)) != 0 ? kTextForeground : 0;
        }
      }
    }
  }
}

std::uint32_t PaletteRgb(int colour) {
  static constexpr std::array<std::uint32_t, 16> kPalette = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
  };
  return kPalette[colour & 0x0F];
}

std::uint32_t ShownRgb(int colour) {
  // Pages store 0 whatever the background is, so SetColours recolours those pixels without
  // redrawing: with background 1, colour 0 gives 0x0000AA.
  if ((colour & 0x0F) == 0 && State().graphics) return PaletteRgb(State().background);
  return PaletteRgb(colour);
}

void ResetDisplay() {
  DisplayState& s = State();
  // Assigned in place, so references handed out by Display() stay valid. Nothing is charged.
  s = DisplayState{};
  for (auto& row : s.text) row.fill(' ');
}

}  // namespace platform
