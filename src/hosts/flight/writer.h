// Writing scripts: a flight recorded as it is played, in the newest format (vocabulary.h), which
// korvelin-sim, korvelin --replay and the page read back, each line at the exact emulated moment
// its input was taken, after a line naming the program and the build that recorded it, and each
// game's result at the moment it ended.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "hosts/flight/game_result.h"
#include "platform/costs.h"

namespace hosts::flight {

using platform::Cycles;

/// An emulated moment as a script of version 2 on writes it: seconds with at most nine decimals,
/// trailing zeros dropped ("12.5", "0.000000021"); it reads back as the same cycle.
std::string ScriptSeconds(Cycles at);

/// A time of day as the start line takes it: "HH:MM:SS" and the fraction, if any, read back
/// exactly.
std::string ScriptTimeOfDay(std::int64_t cycleOfDay);

/// The name of standard output as a file to record into.
inline constexpr std::string_view kStandardOutputName = "-";

/// A flight recorded as it goes, into a script file or into memory. The host calls it from where
/// the machine takes its input, with the emulated moment each input was taken. The file grows in
/// place, each batch of input handed to the system, so that a flight cut short (a kill, a full
/// disk) keeps its whole lines; the first write that fails stops it.
class ScriptRecorder {
 public:
  /// A recorder whose flights name `madeBy` ("PROGRAM VERSION BUILD", MadeByWords) as what made
  /// them.
  explicit ScriptRecorder(std::string madeBy) : madeBy_(std::move(madeBy)) {}
  ScriptRecorder(const ScriptRecorder&) = delete;
  ScriptRecorder& operator=(const ScriptRecorder&) = delete;
  ~ScriptRecorder();

  /// Opens the file without changing it yet: a file there is emptied by Begin, a missing one is
  /// made, a device or a FIFO is written as it is (a FIFO nobody reads yet is waited for), and
  /// kStandardOutputName or the file standard output goes to is written through standard output.
  /// False, with the reason in error(), when it cannot be.
  bool Open(const std::string& path);
  /// Closes a recording that never began: a file Open made is removed, any other left as it was.
  void Abandon();
  /// Writes into memory instead, the same bytes a file would receive; text() holds them.
  void OpenInMemory();
  /// Keeps in text() too what goes into the file, so that the flight stays whole in memory
  /// whatever becomes of the file. Called after Open.
  void AlsoInMemory() { alsoInMemory_ = true; }
  /// The first lines: the format, what made the flight, the time of day at program start (cycles
  /// since midnight) and whether a mouse driver answers.
  void Begin(std::int64_t startCycleOfDay, bool mouseInstalled);
  /// The driver's position after the mouse moved at `at`; moves at one moment make one line.
  void MouseAt(Cycles at, int x, int y);
  /// Buttons (driver button bits) went down or up.
  void Button(Cycles at, int bits, bool down);
  /// Esc pressed with this shift state: hold and lock lines for the bits that changed, then it.
  void Esc(Cycles at, std::uint8_t shiftState);
  /// The user closed the window.
  void WindowClosed(Cycles at);
  /// A screenshot: the picture the display shows at `at` (its last completed scan), under a name
  /// IsSafeName accepts. Its line, and every line after it, waits until ShotSaved says whether
  /// the picture's file was written: a screenshot that was not gets no line.
  void Shot(Cycles at, const std::string& name);
  /// Whether the screenshot `name` was saved; its line is written or dropped.
  void ShotSaved(const std::string& name, bool saved);
  /// A game of the run ended: its result line, at `game.at`, its words after it as a comment.
  void Game(const GameResult& game);
  /// The program ended at `at`; `note` follows as a comment (how it ended).
  void End(Cycles at, const std::string& note);
  /// Writes a waiting move and hands everything to the system (to text() in memory), so a kill
  /// loses nothing written.
  void Flush();
  /// Flushes and closes the file, a screenshot not known to be saved left out; false when
  /// anything could not be written.
  bool Finish();

  /// Whether Begin has been called (else the file holds nothing of this flight).
  bool begun() const { return begun_; }
  /// Whether the recording goes to standard output, which must then carry nothing else.
  bool onStandardOutput() const { return onStandardOutput_; }
  /// Why the file could not be written, or "" while all is well.
  const std::string& error() const { return error_; }
  /// What has been written into memory (OpenInMemory, AlsoInMemory), waiting moves after Flush.
  const std::string& text() const { return text_; }
  /// What has been written into memory since the last TakeText, handed over and no longer kept
  /// (the page keeps the flight on its side).
  std::string TakeText();

 private:
  /// A line that waits for a screenshot's outcome before it.
  struct HeldLine {
    std::string text;  // with its newline; "" for a screenshot that was not saved
    std::string shot;  // a screenshot's name, while its outcome is not known; else ""
  };

  void Line(Cycles at, const std::string& command);
  void WriteMove();
  void Write(const std::string& text);
  void WriteOut(const std::string& text);
  void ReleaseHeld();
  void Failed();

  std::string madeBy_;
  std::FILE* file_ = nullptr;
  bool inMemory_ = false;      // text_ is written instead of a file
  bool alsoInMemory_ = false;  // text_ is written beside the file
  std::string text_;
  std::string path_;
  bool made_ = false;          // Open made the file
  bool emptyAtBegin_ = false;  // a regular file of its own: Begin empties it
  bool onStandardOutput_ = false;
  std::deque<HeldLine> held_;  // from the first screenshot whose outcome is not known
  bool begun_ = false;
  bool moveWaiting_ = false;
  Cycles moveAt_ = 0;
  int moveX_ = 0, moveY_ = 0;
  std::uint8_t shiftState_ = 0;  // as the lines written so far leave it
  std::string error_;
};

}  // namespace hosts::flight
