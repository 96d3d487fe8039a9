/*
 * Writes time-stamped lines to one file, opened on first use; while none is open, a write returns
 * at once.
 */
#include "hosts/window/event_log.h"

#include <chrono>
#include <cstdlib>

namespace hosts::window {

EventLog& EventLog::Get() {
  static EventLog log;
  return log;
}

EventLog::EventLog() {
  const char* path = std::getenv("KORVELIN_LOG");
  if (path != nullptr && *path != '\0') file_ = std::fopen(path, "w");
}

EventLog::~EventLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void EventLog::Write(std::string_view what) {
  if (file_ == nullptr) return;
  const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  // The stamp is taken before the lock, so two threads' lines can land out of time order.
  std::lock_guard<std::mutex> hold(lock_);
  // The size bounds `what`, which need not end in a null; 2'000'005 micros prints as 2.000005.
  std::fprintf(file_, "%lld.%06lld %.*s\n", micros / 1'000'000, micros % 1'000'000,
               static_cast<int>(what.size()), what.data());
  std::fflush(file_);
}

}  // namespace hosts::window
