// The picture as the display showed it: a 60 Hz scan of the 640x200 mode. The display latches
// its start address once a refresh, at row 0's moment, so the visual page is taken then and every
// row of that refresh comes from it: a page flipped later shows from the next refresh whole. The
// mouse cursor, the background colour and the mode are taken as they are at the moment the scan
// passes each row: a colour change or a switch between text and graphics shows from the row
// where it happens (graphics entered within a refresh show page 0, the text screen's, until the
// next one; both pages are blank then). Hosts that present pictures turn it on and show the last
// completed scan; it costs no emulated time and changes nothing the program sees.
//
//   1. Timing       - refreshes, lines, the moment of each row
//   2. Pictures     - what a completed scan holds
//   3. Control      - on and off, catching up, the last completed scan
#pragma once

#include <cstdint>

#include "platform/costs.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace platform {

// ---- 1. Timing -------------------------------------------------------------------------------

/// One refresh: 1/60 s exactly (800000 cycles). Refresh k starts at k * kRefreshCycles.
inline constexpr Cycles kRefreshCycles = kCyclesPerSecond / 60;
/// Lines a refresh: rows 0-199 are the picture, the rest the vertical blank.
inline constexpr int kScanLines = 262;

/// How long a display that shows pictures goes on being scanned after the program's end, so the
/// picture the program left (the closing notice) is completed: two refreshes.
inline constexpr Cycles kScanPastTheEnd = 2 * kRefreshCycles;

/// Cycles from the start of a refresh to the moment the scan reads line `line` (about 63.6 us a
/// line).
constexpr Cycles LineOffset(int line) {
  return static_cast<Cycles>(line) * kRefreshCycles / kScanLines;
}

// ---- 2. Pictures -----------------------------------------------------------------------------

/// One completed scan.
struct ScannedPicture {
  /// The colours shown, as numbers of the standard palette (PaletteRgb): in graphics colour 0 is
  /// already the background colour its row was scanned with; the text screen in its 7 on 0; the
  /// mouse cursor drawn in where the driver showed it (graphics only).
  Page pixels{};
  std::int64_t refresh = -1;  // the number of the refresh it was scanned in, from program start
  std::int64_t repeats = 1;   // refreshes it stands for: the ones after it were the same
  bool text = false;          // row 199 was scanned from the text screen
};

// ---- 3. Control ------------------------------------------------------------------------------

/// Turns the scan on or off (off at StartMachine). Turned on, it starts with the first refresh
/// that begins at or after the present moment; turned off, it first completes what is due.
void SetScanning(bool on);
bool Scanning();

/// The next moment a row is due (kNever while the scan is off); the display's operations compare
/// it with the clock before they change anything.
extern Cycles gScanNextRowAt;

/// Scans every row due at or before `now`, from the display as it is; calls the host's
/// ScanCompleted for each completed picture. Hosts call it before they read LastScan.
void ScanUpTo(Cycles now);

/// What every change of the display or the mouse cursor calls first: the rows due before the
/// change are scanned as they were.
inline void ScanBeforeChange() {
  if (gClock.now >= gScanNextRowAt) [[unlikely]]
    ScanUpTo(gClock.now);
}

/// The last completed scan (refresh -1 before the first).
const ScannedPicture& LastScan();

/// Back to power-on: off, nothing scanned.
void ResetScan();

}  // namespace platform
