// Display services: two 640x200 pages of colour numbers, the 8x8 text grid over them, and the
// 80x25 text screen. Every drawing operation draws on the active page and charges its pixels.
//
//   1. Types            - Point, PutMode, Image
//   2. Operations       - what the game calls
//   3. Inspection       - what hosts and tests read (pages, text screen, the shown picture)
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// ---- 1. Types --------------------------------------------------------------------------------

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 200;
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
/// The default aspect of DrawCircle and the turtle's x stretch.
inline constexpr double kDefaultAspect = 107.0 / 256.0;

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

enum class PutMode : std::uint8_t { Or, Pset, Xor };

/// A captured rectangle of colour numbers, row by row. `storeWords` is the fixed size of the block
/// that holds it (16-bit words); a capture must fit its block.
struct Image {
  int width = 0;
  int height = 0;
  int storeWords = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

/// The 16-bit words a capture of w x h pixels needs: two for the size, then four bit planes of
/// whole bytes per row.
int ImageStoreWords(int width, int height);

// ---- 2. Operations ---------------------------------------------------------------------------

/// Enters graphics with both pages cleared, foreground 15, default palette; if already in
/// graphics, only switches the active (drawn) and visual (shown) pages.
void SetGraphicsScreen(int activePage, int visualPage);
/// The 80x25 text screen, cleared, shown 7 on 0.
void SetTextScreen();
/// Foreground for text and for SetPixel without a colour; in graphics colour 0 shows as `bg`.
void SetColours(int foreground, int background);
/// The active page to colour 0 (or the text screen cleared); text cursor to row 1, column 1.
void ClearScreen();
/// Moves the text cursor: row 1-25, column 1-80.
void Locate(int row, int column);
/// Prints at the text cursor: each character fills its 8x8 cell, glyph in the foreground colour,
/// the rest colour 0; wraps at column 80; with `newline`, moves to column 1 of the next row.
void PrintText(std::string_view text, bool newline);
/// Prints n under a format of '#' digits ("####"): right-aligned, blanks before.
void PrintUsing(std::string_view format, int n);
/// Line with both ends; style bits from the end with the smaller x (p1 if equal), bit 15 first,
/// repeating, 0-bits leave the pixel. p2 becomes the last point.
void DrawLine(Point p1, Point p2, int colour, std::uint16_t style = 0xFFFF);
/// Solid line from the last point to p.
void DrawLineTo(Point p, int colour);
/// Rectangle outline, both corners included; p2 becomes the last point.
void DrawBox(Point p1, Point p2, int colour);
/// Solid rectangle, both corners included; p2 becomes the last point.
void FillBox(Point p1, Point p2, int colour);
/// Ellipse outline, x radius r, y radius r * aspect; the centre becomes the last point.
void DrawCircle(Point centre, int radius, int colour, double aspect = kDefaultAspect);
/// 4-connected fill from p over every pixel not of the border colour (border < 0: the fill
/// colour); nothing when p already has the border colour. p becomes the last point.
void Paint(Point p, int colour, int border = -1);
/// One pixel (colour < 0: the foreground); p becomes the last point.
void SetPixel(Point p, int colour = -1);
/// Turtle commands from the last point: TA n, C n, N, U n (and "=" followed by a number).
void TurtleDraw(std::string_view commands);
/// Copies the rectangle p1-p2 of the active page into `into` (whose storeWords must hold it);
/// p2 becomes the last point.
void CaptureImage(Point p1, Point p2, Image& into);
/// Puts an image with its top-left corner at p; the parts off the screen are dropped and counted.
/// p becomes the last point.
void PutImage(Point p, const Image& image, PutMode mode);

// ---- 3. Inspection ---------------------------------------------------------------------------

using Page = std::array<std::array<std::uint8_t, kScreenWidth>, kScreenHeight>;

struct DisplayState {
  bool graphics = false;  // false: the text screen
  int activePage = 0;
  int visualPage = 0;
  int foreground = 7;
  int background = 0;
  std::array<Page, 2> pages{};
  std::array<std::array<char, kTextColumns>, kTextRows> text{};  // the text screen, ' ' = blank
  int cursorRow = 1;                                             // text cursor, 1-based
  int cursorColumn = 1;  // text cursor, 1-based; 81: wraps at the next character
  Point lastPoint{};
  long offscreenPuts = 0;  // PutImage calls that did not fit on the screen
};

/// The display's whole state; hosts and tests read it, only the operations above write it.
const DisplayState& Display();

/// The colour numbers the player sees now, without the mouse cursor: the visual page, or the
/// text screen rendered in the 8x8 font (7 on 0).
void ComposeShown(Page& out);

/// The palette colour of a colour number as shown now (colour 0 is the background in graphics).
std::uint32_t ShownRgb(int colour);

/// The standard 16-colour palette as 0xRRGGBB.
std::uint32_t PaletteRgb(int colour);

/// The 8x8 glyph of a character: 8 rows, bit 7 the leftmost pixel.
const std::array<std::uint8_t, 8>& Glyph(char c);

/// Back to power-on: text screen, cleared.
void ResetDisplay();

}  // namespace platform
