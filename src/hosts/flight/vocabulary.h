// The words of the flight format, named once for the reader and the writer: the first line and
// the settings, the commands, the mouse buttons with their driver bits, the modifiers and the
// locks with their shift-state bits, on and off.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/mouse_driver.h"

namespace hosts::flight {

/// The first line, "korvelin-script N"; a flight without it is version 1.
inline constexpr std::string_view kFormatWord = "korvelin-script";
/// The newest version, the one the writer writes.
inline constexpr int kNewestVersion = 3;
/// Version 3 on: "made-by PROGRAM VERSION BUILD" on the line after the first (made_by.h).
inline constexpr std::string_view kMadeByWord = "made-by";
/// The first version with a made-by line.
inline constexpr int kMadeByVersion = 3;
/// Version 3 on: each game's result, a timed line "game N from SECONDS score S rated|early" at
/// its rating (or at the program's end, for a game it ended), its words after it as a comment.
inline constexpr int kGameLinesVersion = 3;
inline constexpr std::string_view kGameWord = "game";
inline constexpr std::string_view kGameFromWord = "from";    // the game's take-off, seconds
inline constexpr std::string_view kGameScoreWord = "score";  // its score
inline constexpr std::string_view kRatedWord = "rated";      // how it ended: rated,
inline constexpr std::string_view kEarlyWord = "early";      //   or with the program, mid-game
/// The settings before the first timed line: "start HH:MM:SS.F" and "mouse on|off".
inline constexpr std::string_view kStartWord = "start";
inline constexpr std::string_view kMouseWord = "mouse";
/// A comment runs from this mark to the end of its line.
inline constexpr char kCommentMark = '#';
/// The one key a line presses: "key esc".
inline constexpr std::string_view kEscWord = "esc";

enum class Command : std::uint8_t {
  Move,     // move X Y: the driver's position becomes X,Y (clamped to its limits)
  Press,    // press B: a mouse button goes down (B: the driver's button bit)
  Release,  // release B
  Key,      // key esc: a press of Esc with the modifiers and locks in force
  Hold,     // hold shift|rshift|ctrl|alt on|off (the shift-state bit, on); shift is the left one
  Lock,     // lock caps|num|scroll|insert on|off
  Snap,     // snap NAME
  Shot,     // shot NAME: the picture the display shows, its last completed scan (a screenshot)
  WindowClosed,  // quit: the user closed the window (the word stored flights have always had)
  OnPhase,  // on PHASE snap NAME: a snapshot at the first mouse read after each entry into PHASE
  End,      // end: the recorded flight ended here; the run stops just after unless it ended
};

struct CommandWord {
  Command command;
  std::string_view word;  // what a line names it by, after the time
};
inline constexpr CommandWord kCommandWords[] = {
    {Command::Move, "move"},  {Command::Press, "press"}, {Command::Release, "release"},
    {Command::Key, "key"},    {Command::Hold, "hold"},   {Command::Lock, "lock"},
    {Command::Snap, "snap"},  {Command::Shot, "shot"},   {Command::WindowClosed, "quit"},
    {Command::OnPhase, "on"}, {Command::End, "end"},
};

/// The word of `command`.
std::string_view WordOf(Command command);

struct BitWord {
  std::string_view word;
  int bit;  // the driver's button bit, or the keyboard's shift-state bit
};
/// press|release WORD.
inline constexpr BitWord kButtonWords[] = {
    {"left", platform::button::kLeft},
    {"right", platform::button::kRight},
    {"middle", platform::button::kMiddle},
};
/// hold WORD on|off, in the order of their bits (the order a recording writes them).
inline constexpr BitWord kModifierWords[] = {
    {"rshift", platform::shift::kRightShift},
    {"shift", platform::shift::kLeftShift},
    {"ctrl", platform::shift::kCtrl},
    {"alt", platform::shift::kAlt},
};
/// lock WORD on|off, in the order of their bits.
inline constexpr BitWord kLockWords[] = {
    {"scroll", platform::shift::kScrollLock},
    {"num", platform::shift::kNumLock},
    {"caps", platform::shift::kCapsLock},
    {"insert", platform::shift::kInsert},
};

/// The bit of `word` in `words`, or nothing.
std::optional<int> BitOf(std::span<const BitWord> words, std::string_view word);

/// "on" or "off", for hold, lock and mouse.
std::string_view OnOffWord(bool on);
/// Whether `word` says on; nothing when it is neither "on" nor "off".
std::optional<bool> OnOffOf(std::string_view word);

}  // namespace hosts::flight
