// The display's scan.
//
//   1. State        - the picture being scanned, its page, the last completed one, the next row
//   2. One row      - the latched page (or the text screen), the cursor, the background
//   3. Catching up  - rows, completed pictures, runs of refreshes that cannot differ
#include "platform/scan.h"

#include <algorithm>

#include "platform/mouse_driver.h"

namespace platform {

Cycles gScanNextRowAt = kNever;

namespace {

// ---- 1. State --------------------------------------------------------------------------------

constexpr std::uint8_t kTextForeground = 7;
constexpr int kCell = 8;  // pixels per side of a text cell

struct ScanState {
  bool on = false;
  std::int64_t refresh = 0;  // the refresh being scanned
  int row = 0;               // its next row
  int page = 0;              // the visual page latched at its row 0
  ScannedPicture building;
  ScannedPicture done;
};

ScanState& Scan() {
  static ScanState state;
  return state;
}

Cycles RowMoment(std::int64_t refresh, int row) {
  return refresh * kRefreshCycles + LineOffset(row);
}

// ---- 2. One row ------------------------------------------------------------------------------

void ScanRow(int y, int page, std::array<std::uint8_t, kScreenWidth>& out) {
  const DisplayState& s = Display();
  if (!s.graphics) {
    const int row = y / kCell, gy = y % kCell;
    for (int column = 0; column < kTextColumns; ++column) {
      const std::uint8_t bits = Glyph(s.text[row][column])[gy];
      for (int gx = 0; gx < kCell; ++gx) {
        out[column * kCell + gx] = (bits & (0x80 >> gx)) != 0 ? kTextForeground : 0;
      }
    }
    return;
  }
  out = s.pages[page][y];
  DrawMouseCursorRow(y, out);
  // Every pixel stored, changed or not: a loop without a branch, which the compiler vectorises.
  const auto background = static_cast<std::uint8_t>(s.background);
  for (auto& pixel : out) pixel = pixel == 0 ? background : pixel;
}

void Complete(ScanState& scan, std::int64_t repeats) {
  scan.building.refresh = scan.refresh;
  scan.building.repeats = repeats;
  scan.building.text = !Display().graphics;
  scan.done = scan.building;
  scan.refresh += repeats;
  scan.row = 0;
  CurrentHost().ScanCompleted(scan.done);
}

}  // namespace

// ---- 3. Catching up --------------------------------------------------------------------------

void ScanUpTo(Cycles now) {
  ScanState& scan = Scan();
  if (!scan.on) return;
  while (RowMoment(scan.refresh, scan.row) <= now) {
    if (scan.row == 0) {
      // The display latches its start address once a refresh: a page flipped later in it shows
      // from the next one.
      scan.page = Display().visualPage;
      if (RowMoment(scan.refresh, kScreenHeight - 1) <= now) {
        // The whole refresh is due, and so perhaps are more: nothing changed meanwhile, so they
        // are all the same picture.
        for (int y = 0; y < kScreenHeight; ++y) ScanRow(y, scan.page, scan.building.pixels[y]);
        const std::int64_t last = (now - LineOffset(kScreenHeight - 1)) / kRefreshCycles;
        Complete(scan, last - scan.refresh + 1);
        continue;
      }
    }
    ScanRow(scan.row, scan.page, scan.building.pixels[scan.row]);
    if (++scan.row == kScreenHeight) Complete(scan, 1);
  }
  gScanNextRowAt = RowMoment(scan.refresh, scan.row);
}

void SetScanning(bool on) {
  ScanState& scan = Scan();
  if (on == scan.on) return;
  if (!on) {
    ScanUpTo(gClock.now);  // what is complete by now is reported
    scan.on = false;
    gScanNextRowAt = kNever;
    return;
  }
  scan.on = true;
  const Cycles now = gClock.now;
  scan.refresh = (now + kRefreshCycles - 1) / kRefreshCycles;
  scan.row = 0;
  gScanNextRowAt = RowMoment(scan.refresh, 0);
}

bool Scanning() {
  return Scan().on;
}

const ScannedPicture& LastScan() {
  return Scan().done;
}

void ResetScan() {
  Scan() = ScanState{};
  gScanNextRowAt = kNever;
}

}  // namespace platform
