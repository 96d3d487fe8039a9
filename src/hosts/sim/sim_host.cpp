// The headless host. Implements: input from the script (mouse, keys, locks, window close), the
// snapshots (on time and on phase entry), the time limit, the run's games, the trace, the sound
// file streamed as it is made, the sprite dump, the test pilot, the scanned frames (on past the
// program's end), the text screen the run ended on, and a stop at the first file that cannot be
// written. Nothing here waits for the wall clock.
#include "hosts/sim/sim_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "game/flow/game.h"
#include "hosts/common/output_file.h"
#include "hosts/common/png_writer.h"
#include "hosts/common/quoted_input.h"
#include "hosts/common/text_screen.h"
#include "hosts/common/wav_writer.h"
#include "hosts/flight/input.h"
#include "hosts/sim/pilot.h"
#include "hosts/sim/scanned_frames.h"
#include "hosts/sim/snapshot.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/scan.h"
#include "platform/sound.h"

namespace hosts::sim {

using namespace platform;  // a host speaks the machine's terms throughout
using flight::Command;
using flight::ScriptEvent;

namespace {

constexpr Cycles kRenderEvery = kCyclesPerSecond / 4;  // keeps the rendered-sound log short

Cycles CyclesAt(double seconds) {
  return static_cast<Cycles>(std::llround(seconds * static_cast<double>(kCyclesPerSecond)));
}

class SimHost final : public Host {
 public:
  SimHost(const SimOptions& options, const flight::ParsedScript& script)
      : options_(options),
        parsed_(script),
        script_(script.events),
        limit_(CyclesAt(options.limitSeconds)),
        frames_(options.framesFrom, options.framesTo, options.framesDir) {
    if (options.pilotGames > 0) pilot_ = std::make_unique<Pilot>(options.pilotGames);
    for (const ScriptEvent& e : script_) shoots_ = shoots_ || e.command == Command::Shot;
    std::error_code ec;
    std::filesystem::create_directories(options.outDir, ec);
    if (ec) Fail("cannot make folder " + QuotedPath(options.outDir) + ": " + ec.message());
    if (!options.tracePath.empty()) {
      trace_ = std::make_unique<OutputFile>(options.tracePath);
      Fail(trace_->error());
    }
    if (!options.wavPath.empty()) {
      wav_ = std::make_unique<WavStream>(options.wavPath);
      Fail(wav_->error());
    }
  }

  Cycles Service(Cycles now) override {
    while (next_ < script_.size() && script_[next_].at <= now) {
      Apply(script_[next_++]);
    }
    if (wav_ && now >= nextRender_) {
      RenderInto(now);
      nextRender_ = now + kRenderEvery;
    }
    if (now >= limit_ || now > endAt_ || failed()) StopMachine();
    Cycles wanted = std::min(limit_, endAt_ == kNever ? kNever : endAt_ + 1);
    if (frames_.wanted()) {
      if (now >= frames_.startAt()) SetScanning(shoots_ || now <= frames_.stopAfter());
      if (now < frames_.startAt()) wanted = std::min(wanted, frames_.startAt());
      if (now <= frames_.stopAfter()) wanted = std::min(wanted, frames_.stopAfter() + 1);
    }
    if (next_ < script_.size()) wanted = std::min(wanted, script_[next_].at);
    if (wav_) wanted = std::min(wanted, nextRender_);
    return wanted;
  }

  void BeforeMouseRead() override {
    if (options_.inputAtMouseReads) {
      while (next_ < script_.size() && script_[next_].at <= Now()) Apply(script_[next_++]);
    }
    for (OnRule& rule : rules_) {
      if (!rule.armed) continue;
      rule.armed = false;
      Snap(rule.name + "-" + std::to_string(++rule.taken));
    }
    if (failed()) StopMachine();
    if (pilot_) pilot_->BeforeMouseRead();
  }

  void PhaseEntered(std::string_view name) override {
    games_.PhaseEntered(name, Now(), flow::game.score);
    for (OnRule& rule : rules_)
      if (rule.phase == name) rule.armed = true;
    if (name == flow::phase::kBuildCockpit) {
      cockpitBegun_ = true;
    } else if (cockpitBegun_ && !spritesWritten_) {
      WriteSprites();
    }
    if (failed()) StopMachine();
  }

  void ScanCompleted(const ScannedPicture& picture) override {
    const std::string err = frames_.Take(picture);
    if (!err.empty()) Fail(err);
  }

  void TraceLine(Cycles when, std::string_view line) override {
    if (!trace_ || trace_->file() == nullptr) return;
    if (std::fprintf(trace_->file(), "%.6f %.*s\n", SecondsOf(when), static_cast<int>(line.size()),
                     line.data()) < 0) {
      trace_->Failed();
      Fail(trace_->error());
    }
  }

  // After the run: the final snapshot, the sprites if not yet written, the rest of the sound,
  // and the trace and sound put in place. After a failure nothing more is written, and the
  // trace and sound of the stopped run are dropped with their temporary files.
  void Finish(const RunResult& run) {
    ScanUpTo(Now());
    if (run.ended) ScanPastTheEnd();
    Snap("final", run.ended ? std::optional<int>(run.exitStatus) : std::nullopt);
    if (!options_.textScreenPath.empty() && !failed()) WriteTextScreen();
    if (cockpitBegun_ && !spritesWritten_ && flow::CapturedImages().back().image->width > 0)
      WriteSprites();
    if (wav_ && !failed()) {
      RenderInto(Now());
      if (!failed() && !wav_->Finish()) Fail(wav_->error());
    }
    if (trace_ && !failed() && !trace_->Commit()) Fail(trace_->error());
  }

  const std::string& error() const { return error_; }

  /// The run's games, the one the program ended in, if any, ended early.
  std::vector<flight::GameResult> Games() {
    games_.Ended(Now(), flow::game.score);
    return games_.games();
  }

  /// Whether the script takes screenshots: then the display is scanned from the start, as a
  /// window scans it.
  bool shoots() const { return shoots_; }

  /// The script's snaps the run ended before.
  std::vector<LateSnapshot> LateSnapshots() const {
    std::vector<LateSnapshot> late;
    for (std::size_t i = next_; i < script_.size(); ++i) {
      const ScriptEvent& e = script_[i];
      if (e.command == Command::Snap || e.command == Command::Shot)
        late.push_back({parsed_.NameOf(e), SecondsOf(e.at)});
    }
    return late;
  }

 private:
  struct OnRule {
    std::string phase;
    std::string name;
    bool armed = false;
    int taken = 0;
  };

  void Apply(const ScriptEvent& e) {
    if (flight::ApplyInput(e, shiftState_)) return;
    switch (e.command) {
      case Command::Snap:
        Snap(parsed_.NameOf(e));
        break;
      case Command::Shot:
        ScanUpTo(Now());
        if (!failed())
          Fail(WriteScannedPicture(
              (std::filesystem::path(options_.outDir) / parsed_.NameOf(e)).string(), LastScan()));
        break;
      case Command::OnPhase:
        rules_.push_back(OnRule{std::string(parsed_.PhaseOf(e)), parsed_.NameOf(e)});
        break;
      case Command::End:
        endAt_ = e.at;
        break;
      default:  // input, fed in above
        break;
    }
  }

  // The display goes on showing what the program left, as a window's does, so the frames asked
  // for go on past the end and hold the closing notice.
  void ScanPastTheEnd() {
    if (!frames_.wanted() || failed() || Now() > frames_.stopAfter()) return;
    SetScanning(true);
    ScanUpTo(std::min(Now() + kScanPastTheEnd, frames_.stopAfter()));
  }

  // As the window prints it: nothing after the graphics screen.
  void WriteTextScreen() {
    const std::string text =
        Display().graphics ? "" : TextScreenLines(Display().text, EmptyRowsAtEnd::Dropped);
    Fail(WriteWholeFile(options_.textScreenPath, [&text](std::FILE* file) {
      return std::fwrite(text.data(), 1, text.size(), file) == text.size();
    }));
  }

  void Snap(const std::string& name, std::optional<int> exitStatus = std::nullopt) {
    if (!failed()) Fail(WriteSnapshot(options_.outDir, name, exitStatus));
  }

  // The sound up to `now` appended to the file; the samples are not kept.
  void RenderInto(Cycles now) {
    RenderSound(now, samples_);
    if (!wav_->Append(samples_)) Fail(wav_->error());
    samples_.clear();
  }

  void WriteSprites() {
    spritesWritten_ = true;
    const std::filesystem::path dir(options_.spritesDir);
    if (options_.spritesDir.empty() || failed()) return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
      return Fail("cannot make folder " + QuotedPath(options_.spritesDir) + ": " + ec.message());
    for (const auto& [name, image] : flow::CapturedImages()) {
      std::string pix;
      for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) pix += "0123456789abcdef"[image->at(x, y) & 15];
        pix += '\n';
      }
      const std::string base = (dir / name).string();
      Fail(WriteWholeFile(base + ".pix", [&pix](std::FILE* file) {
        return std::fwrite(pix.data(), 1, pix.size(), file) == pix.size();
      }));
      if (failed()) return;
      Fail(WriteWholeFile(base + ".png", [image = image](std::FILE* file) {
        return WriteImagePng(file, *image, ShownPalette());
      }));
      if (failed()) return;
    }
  }

  // Keeps the first failure (`what` empty: none); the run stops at the next chance.
  void Fail(const std::string& what) {
    if (error_.empty()) error_ = what;
  }
  bool failed() const { return !error_.empty(); }

  const SimOptions& options_;
  const flight::ParsedScript& parsed_;
  const flight::ScriptEvents& script_;
  size_t next_ = 0;
  Cycles limit_;
  Cycles endAt_ = kNever;  // the end line's moment, once reached
  Cycles nextRender_ = 0;
  std::uint8_t shiftState_ = 0;
  std::vector<OnRule> rules_;
  std::unique_ptr<Pilot> pilot_;
  ScannedFrames frames_;
  bool shoots_ = false;
  std::unique_ptr<OutputFile> trace_;
  std::unique_ptr<WavStream> wav_;
  std::vector<std::int16_t> samples_;  // rendered and not yet written
  bool cockpitBegun_ = false;
  bool spritesWritten_ = false;
  flight::RunGames games_;
  std::string error_;
};

}  // namespace

SimResult RunSim(const SimOptions& options, const flight::ParsedScript& script) {
  SimHost host(options, script);
  MachineConfig config;
  config.startSecondOfDay = options.startSecondOfDay;
  config.startCyclesIntoSecond = options.startCyclesIntoSecond;
  config.mouseInstalled = !options.noMouse;
  config.trace = !options.tracePath.empty();
  SetSoundRendering(!options.wavPath.empty());
  StartMachine(host, config);
  if (host.shoots()) SetScanning(true);
  SimResult result;
  result.run = RunProgram(flow::Program);
  host.Finish(result.run);
  result.seconds = SecondsOf(Now());
  result.phase = CurrentPhase();
  result.score = flow::game.score;
  result.error = host.error();
  result.lateSnapshots = host.LateSnapshots();
  result.games = host.Games();
  SetSoundRendering(true);  // the power-on setting, for whatever runs next in this process
  return result;
}

}  // namespace hosts::sim
