// KORVELIN_LOG=FILE: one line for each thing the window's tests and measurements time, stamped
// with the wall clock (CLOCK_REALTIME seconds, as `date +%s.%N` prints them): phases entered,
// mouse reads, input as it arrives from SDL, pictures presented. The game reads no environment;
// this is the host's own diagnostic, off unless asked for.
#pragma once

#include <cstdio>
#include <mutex>
#include <string_view>

namespace hosts::window {

class EventLog {
 public:
  /// The one log of the process, opened on first use from KORVELIN_LOG.
  static EventLog& Get();

  /// Whether lines are wanted; check before building one.
  bool on() const { return file_ != nullptr; }
  /// Writes "SECONDS WHAT" (either thread).
  void Write(std::string_view what);

 private:
  EventLog();
  ~EventLog();

  std::FILE* file_ = nullptr;
  std::mutex lock_;
};

}  // namespace hosts::window
