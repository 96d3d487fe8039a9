// The one host of the in-process tests: it records what the program does (phases, trace lines
// with their times, mouse reads) and lets a test act at each moment a host can (a mouse read, a
// phase entered, a trace line, a sample of the screen, a picture the display's scan completed),
// and stop the run at a time or a phase.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "platform/scan.h"

namespace testing_support {

/// One trace line with the emulated moment it was stamped with.
struct TracedLine {
  platform::Cycles when;
  double seconds;    // the same moment in seconds since program start
  std::string text;  // the line without its time
};

/// The trace's line for entering a phase: "phase NAME".
inline std::string PhaseLine(std::string_view phase) {
  return "phase " + std::string(phase);
}

class TestHost final : public platform::Host {
 public:
  // Called at least every samplePeriod, so a limit or a hook set between two runs takes hold.
  platform::Cycles Service(platform::Cycles now) override {
    if (now >= stopAt) platform::StopMachine();
    if (onSample) onSample(now);
    return std::min(stopAt, now + samplePeriod);
  }
  void BeforeMouseRead() override {
    const std::string_view phase = platform::CurrentPhase();
    readTimes.push_back(platform::Now());
    ++reads[std::string(phase)];
    if (onRead) onRead(phase);
  }
  void PhaseEntered(std::string_view name) override {
    phases.emplace_back(name);
    if (onPhase) onPhase(name);
    if (!stopOnPhase.empty() && name == stopOnPhase) platform::StopMachine();
  }
  void TraceLine(platform::Cycles when, std::string_view line) override {
    lines.push_back({when, platform::SecondsOf(when), std::string(line)});
    if (onTrace) onTrace(lines.back());
  }
  void ScanCompleted(const platform::ScannedPicture& picture) override {
    if (onScan) onScan(picture);
  }

  /// How many times the named phase or routine was entered.
  int Entered(std::string_view name) const {
    return static_cast<int>(std::count(phases.begin(), phases.end(), name));
  }
  /// How many trace lines begin with `prefix`.
  int Traced(std::string_view prefix) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const TracedLine& l) {
      return l.text.starts_with(prefix);
    }));
  }
  /// The first line that starts with `prefix` at or after `from` seconds; nullptr when none.
  const TracedLine* First(std::string_view prefix, double from = 0) const {
    for (const TracedLine& l : lines)
      if (l.seconds >= from && l.text.starts_with(prefix)) return &l;
    return nullptr;
  }
  /// Every line that starts with `prefix`.
  std::vector<TracedLine> All(std::string_view prefix) const {
    std::vector<TracedLine> found;
    for (const TracedLine& l : lines)
      if (l.text.starts_with(prefix)) found.push_back(l);
    return found;
  }
  /// The trace lines' texts, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const TracedLine& l : lines) texts.push_back(l.text);
    return texts;
  }
  /// Forgets what was recorded and every hook; the limits stay.
  void Forget() {
    readTimes.clear();
    reads.clear();
    phases.clear();
    lines.clear();
    onRead = nullptr;
    onPhase = nullptr;
    onTrace = nullptr;
    onSample = nullptr;
    onScan = nullptr;
    samplePeriod = kDefaultSamplePeriod;
  }

  static constexpr platform::Cycles kDefaultSamplePeriod = platform::kCyclesPerSecond / 1000;

  platform::Cycles stopAt = platform::kNever;  // the run is stopped at this emulated time
  std::string stopOnPhase;                     // the run is stopped on entering this phase
  platform::Cycles samplePeriod = kDefaultSamplePeriod;  // onSample runs about this often

  std::function<void(std::string_view phase)> onRead;  // the player, just before each mouse read
  std::function<void(std::string_view name)> onPhase;  // at each phase or routine entered
  std::function<void(const TracedLine&)> onTrace;      // at each trace line
  std::function<void(platform::Cycles now)> onSample;  // about every samplePeriod
  std::function<void(const platform::ScannedPicture&)> onScan;  // each picture the scan completes

  std::vector<platform::Cycles> readTimes;  // emulated time of every mouse read
  std::map<std::string, int> reads;         // mouse reads by the phase last entered
  std::vector<std::string> phases;          // phases and routines in order of entry
  std::vector<TracedLine> lines;            // the trace, when the machine traces
};

}  // namespace testing_support
