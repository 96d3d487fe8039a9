/*
 * Writes stamped lines to one process-wide file, opened on the first Get; if none opens, Write
 * does nothing.
 */
#include "hosts/window/event_log.h"

#include <cstdlib>
#include <ctime>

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
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  // The stamp precedes the lock, so two threads' lines can land slightly out of time order.
  std::lock_guard<std::mutex> hold(lock_);
  // Zero-padded microseconds: 5000000 ns prints as .005000.
  std::fprintf(file_, "%lld.%06ld %.*s\n", static_cast<long long>(t.tv_sec), t.tv_nsec / 1000,
               static_cast<int>(what.size()), what.data());
  std::fflush(file_);
}

}  // namespace hosts::window
