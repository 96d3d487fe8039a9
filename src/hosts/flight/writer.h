// Writing scripts: a flight recorded as it is played, in the version 2 format that korvelin-sim
// and korvelin --replay read back, each line at the exact emulated moment its input was taken.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/costs.h"

namespace hosts::flight {

using platform::Cycles;

/// An emulated moment as a version 2 script writes it: seconds with at most nine decimals,
/// trailing zeros dropped ("12.5", "0.000000021"); it reads back as the same cycle.
std::string ScriptSeconds(Cycles at);

/// A time of day as the start line takes it: "HH:MM:SS" and the fraction, if any, read back
/// exactly.
std::string ScriptTimeOfDay(std::int64_t cycleOfDay);

/// A flight recorded as it goes, into a script file or into memory. The host calls it from where
/// the machine takes its input, with the emulated moment each input was taken.
class ScriptRecorder {
 public:
  ScriptRecorder() = default;
  ScriptRecorder(const ScriptRecorder&) = delete;
  ScriptRecorder& operator=(const ScriptRecorder&) = delete;
  ~ScriptRecorder();

  /// Creates (or empties) the file; false, with the reason in error(), when it cannot.
  bool Open(const std::string& path);
  /// Writes into memory instead, the same bytes a file would receive; text() holds them.
  void OpenInMemory();
  /// Keeps in text() too what goes into the file, so that the flight stays whole in memory
  /// whatever becomes of the file. Called after Open.
  void AlsoInMemory() { alsoInMemory_ = true; }
  /// The first lines: the format, the time of day at program start (cycles since midnight) and
  /// whether a mouse driver answers.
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
  /// IsSafeName accepts.
  void Shot(Cycles at, const std::string& name);
  /// The program ended at `at`; `note` follows as a comment (how it ended).
  void End(Cycles at, const std::string& note);
  /// Writes a waiting move and hands everything to the system (to text() in memory), so a kill
  /// loses nothing written.
  void Flush();
  /// Flushes and closes the file; false when anything could not be written.
  bool Finish();

  /// Whether Begin has been called (else the file holds nothing).
  bool begun() const { return begun_; }
  /// Why the file could not be written, or "" while all is well.
  const std::string& error() const { return error_; }
  /// What has been written into memory (OpenInMemory, AlsoInMemory), waiting moves after Flush.
  const std::string& text() const { return text_; }
  /// What has been written into memory since the last TakeText, handed over and no longer kept
  /// (the page keeps the flight on its side).
  std::string TakeText();

 private:
  void Line(Cycles at, const std::string& command);
  void WriteMove();
  void Write(const std::string& text);
  void Failed();

  std::FILE* file_ = nullptr;
  bool inMemory_ = false;      // text_ is written instead of a file
  bool alsoInMemory_ = false;  // text_ is written beside the file
  std::string text_;
  std::string path_;
  bool begun_ = false;
  bool moveWaiting_ = false;
  Cycles moveAt_ = 0;
  int moveX_ = 0, moveY_ = 0;
  std::uint8_t shiftState_ = 0;  // as the lines written so far leave it
  std::string error_;
};

}  // namespace hosts::flight
