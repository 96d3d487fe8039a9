#include "hosts/flight/writer.h"

#include <cerrno>
#include <cstring>

#include "hosts/common/quoted_input.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"

namespace hosts::flight {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

/// "." and the nine digits of a part of a second, trailing zeros dropped; "" for none.
std::string Decimals(Cycles withinSecond) {
  // Nanoseconds are finer than cycles (20.8 ns), so the nearest one reads back as the same cycle.
  const std::int64_t nanos =
      (2 * withinSecond * kNanosPerSecond + kCyclesPerSecond) / (2 * kCyclesPerSecond);
  if (nanos == 0) return "";
  char digits[32];
  std::snprintf(digits, sizeof digits, ".%09lld", static_cast<long long>(nanos));
  std::string out = digits;
  out.erase(out.find_last_not_of('0') + 1);
  return out;
}

struct Named {
  int bit;
  const char* line;  // the command and its word, "on" or "off" follows
};
constexpr Named kShiftLines[] = {
    {shift::kRightShift, "hold rshift"}, {shift::kLeftShift, "hold shift"},
    {shift::kCtrl, "hold ctrl"},         {shift::kAlt, "hold alt"},
    {shift::kScrollLock, "lock scroll"}, {shift::kNumLock, "lock num"},
    {shift::kCapsLock, "lock caps"},     {shift::kInsert, "lock insert"},
};
constexpr Named kButtonNames[] = {
    {button::kLeft, "left"}, {button::kRight, "right"}, {button::kMiddle, "middle"}};

}  // namespace

std::string ScriptSeconds(Cycles at) {
  return std::to_string(at / kCyclesPerSecond) + Decimals(at % kCyclesPerSecond);
}

std::string ScriptTimeOfDay(std::int64_t cycleOfDay) {
  const std::int64_t seconds = cycleOfDay / kCyclesPerSecond;
  char clock[48];
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return clock + Decimals(cycleOfDay % kCyclesPerSecond);
}

ScriptRecorder::~ScriptRecorder() {
  if (file_ != nullptr) std::fclose(file_);
}

bool ScriptRecorder::Open(const std::string& path) {
  path_ = path;
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) Failed();
  return file_ != nullptr;
}

void ScriptRecorder::Begin(std::int64_t startCycleOfDay, bool mouseInstalled) {
  begun_ = true;
  Write("korvelin-script 2\n");
  Write(
      "# A flight recorded by korvelin. Replay: korvelin-sim --script FILE, or korvelin --replay "
      "FILE\n");
  Write("start " + ScriptTimeOfDay(startCycleOfDay) + "\n");
  Write(std::string("mouse ") + (mouseInstalled ? "on" : "off") + "\n");
  Flush();
}

void ScriptRecorder::MouseAt(Cycles at, int x, int y) {
  if (moveWaiting_ && moveAt_ != at) WriteMove();
  moveWaiting_ = true;
  moveAt_ = at;
  moveX_ = x;
  moveY_ = y;
}

void ScriptRecorder::Button(Cycles at, int bits, bool down) {
  for (const Named& b : kButtonNames) {
    if (bits & b.bit) Line(at, std::string(down ? "press " : "release ") + b.line);
  }
}

void ScriptRecorder::Esc(Cycles at, std::uint8_t shiftState) {
  for (const Named& s : kShiftLines) {
    const bool on = (shiftState & s.bit) != 0;
    if (on != ((shiftState_ & s.bit) != 0)) Line(at, std::string(s.line) + (on ? " on" : " off"));
  }
  shiftState_ = shiftState;
  Line(at, "key esc");
}

void ScriptRecorder::WindowClosed(Cycles at) {
  Line(at, "quit");
}

void ScriptRecorder::Shot(Cycles at, const std::string& name) {
  Line(at, "shot " + name);
}

void ScriptRecorder::End(Cycles at, const std::string& note) {
  Line(at, note.empty() ? "end" : "end  # " + note);
  Flush();
}

void ScriptRecorder::Flush() {
  if (moveWaiting_) WriteMove();
  if (file_ != nullptr && error_.empty() && std::fflush(file_) != 0) Failed();
}

bool ScriptRecorder::Finish() {
  Flush();
  if (file_ != nullptr) {
    if (std::fclose(file_) != 0 && error_.empty()) Failed();
    file_ = nullptr;
  }
  return error_.empty();
}

void ScriptRecorder::Line(Cycles at, const std::string& command) {
  if (moveWaiting_) WriteMove();
  Write(ScriptSeconds(at) + " " + command + "\n");
}

void ScriptRecorder::WriteMove() {
  moveWaiting_ = false;
  Write(ScriptSeconds(moveAt_) + " move " + std::to_string(moveX_) + " " + std::to_string(moveY_) +
        "\n");
}

void ScriptRecorder::Write(const std::string& text) {
  if (file_ == nullptr || !error_.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) Failed();
}

void ScriptRecorder::Failed() {
  if (error_.empty())
    error_ = "cannot write " + QuotedPath(path_) + " (" + std::strerror(errno) + ")";
}

}  // namespace hosts::flight
