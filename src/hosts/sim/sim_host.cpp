// The headless host. Implements: input from the script (mouse, keys, locks, window close), the
// snapshots (on time and on phase entry), the time limit, the trace, the sound file, the sprite
// dump and the test pilot. Nothing here waits for the wall clock.
#include "hosts/sim/sim_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "flow/game.h"
#include "hosts/common/png_writer.h"
#include "hosts/common/wav_writer.h"
#include "hosts/sim/pilot.h"
#include "hosts/sim/snapshot.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/sound.h"

namespace hosts::sim {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

constexpr Cycles kRenderEvery = kCyclesPerSecond / 4;  // keeps the rendered-sound log short

Cycles CyclesAt(double seconds) {
  return static_cast<Cycles>(std::llround(seconds * static_cast<double>(kCyclesPerSecond)));
}

class SimHost final : public Host {
 public:
  SimHost(const SimOptions& options, const std::vector<ScriptEvent>& script)
      : options_(options), script_(script), limit_(CyclesAt(options.limitSeconds)) {
    if (options.pilotGames > 0) pilot_ = std::make_unique<Pilot>(options.pilotGames);
    if (!options.tracePath.empty()) {
      trace_ = std::fopen(options.tracePath.c_str(), "w");
      if (trace_ == nullptr) Fail("cannot write " + options.tracePath);
    }
  }
  ~SimHost() override {
    if (trace_ != nullptr) std::fclose(trace_);
  }

  Cycles Service(Cycles now) override {
    while (next_ < script_.size() && CyclesAt(script_[next_].seconds) <= now) {
      Apply(script_[next_++]);
    }
    if (!options_.wavPath.empty() && now >= nextRender_) {
      RenderSound(now, samples_);
      nextRender_ = now + kRenderEvery;
    }
    if (now >= limit_) StopMachine();
    Cycles wanted = limit_;
    if (next_ < script_.size()) wanted = std::min(wanted, CyclesAt(script_[next_].seconds));
    if (!options_.wavPath.empty()) wanted = std::min(wanted, nextRender_);
    return wanted;
  }

  void BeforeMouseRead() override {
    for (OnRule& rule : rules_) {
      if (!rule.armed) continue;
      rule.armed = false;
      Snap(rule.name + "-" + std::to_string(++rule.taken));
    }
    if (pilot_) pilot_->BeforeMouseRead();
  }

  void PhaseEntered(std::string_view name) override {
    for (OnRule& rule : rules_)
      if (rule.phase == name) rule.armed = true;
    if (name == flow::phase::kBuildCockpit) {
      cockpitBegun_ = true;
    } else if (cockpitBegun_ && !spritesWritten_) {
      WriteSprites();
    }
  }

  void TraceLine(Cycles when, std::string_view line) override {
    if (trace_ == nullptr) return;
    std::fprintf(trace_, "%.6f %.*s\n", SecondsOf(when), static_cast<int>(line.size()),
                 line.data());
  }

  // After the run: the final snapshot, the rest of the sound, the sprites if not yet written.
  void Finish(const RunResult& run) {
    Snap("final", run.ended ? std::optional<int>(run.exitStatus) : std::nullopt);
    if (cockpitBegun_ && !spritesWritten_ && flow::CapturedImages().back().image->width > 0)
      WriteSprites();
    if (!options_.wavPath.empty()) {
      RenderSound(Now(), samples_);
      if (!WriteWav(options_.wavPath, samples_)) Fail("cannot write " + options_.wavPath);
    }
    if (trace_ != nullptr) {
      std::fclose(trace_);
      trace_ = nullptr;
    }
  }

  const std::string& error() const { return error_; }

 private:
  struct OnRule {
    std::string phase;
    std::string name;
    bool armed = false;
    int taken = 0;
  };

  void Apply(const ScriptEvent& e) {
    switch (e.command) {
      case Command::Move:
        MouseMovedTo(e.x, e.y);
        break;
      case Command::Press:
        MouseButton(e.bit, true);
        break;
      case Command::Release:
        MouseButton(e.bit, false);
        break;
      case Command::Key:
        KeyPress(kScanEsc, shiftState_);
        break;
      case Command::Hold:
      case Command::Lock:
        shiftState_ = e.on ? (shiftState_ | e.bit) : (shiftState_ & ~e.bit);
        break;
      case Command::Snap:
        Snap(e.name);
        break;
      case Command::Quit:
        RequestClose();
        break;
      case Command::OnPhase:
        rules_.push_back(OnRule{e.phase, e.name});
        break;
    }
  }

  void Snap(const std::string& name, std::optional<int> exitStatus = std::nullopt) {
    const std::string err = WriteSnapshot(options_.outDir, name, exitStatus);
    if (!err.empty()) Fail(err);
  }

  void WriteSprites() {
    spritesWritten_ = true;
    const std::filesystem::path dir(options_.spritesDir);
    if (options_.spritesDir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const auto& [name, image] : flow::CapturedImages()) {
      std::string pix;
      for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) pix += "0123456789abcdef"[image->at(x, y) & 15];
        pix += '\n';
      }
      const std::string base = (dir / name).string();
      std::FILE* f = std::fopen((base + ".pix").c_str(), "w");
      if (f == nullptr) {
        Fail("cannot write " + base + ".pix");
        continue;
      }
      std::fwrite(pix.data(), 1, pix.size(), f);
      std::fclose(f);
      if (!WriteImagePng(base + ".png", *image, ShownPalette()))
        Fail("cannot write " + base + ".png");
    }
  }

  void Fail(const std::string& what) {
    if (error_.empty()) error_ = what;
  }

  const SimOptions& options_;
  const std::vector<ScriptEvent>& script_;
  size_t next_ = 0;
  Cycles limit_;
  Cycles nextRender_ = 0;
  std::uint8_t shiftState_ = 0;
  std::vector<OnRule> rules_;
  std::unique_ptr<Pilot> pilot_;
  std::FILE* trace_ = nullptr;
  std::vector<std::int16_t> samples_;
  bool cockpitBegun_ = false;
  bool spritesWritten_ = false;
  std::string error_;
};

}  // namespace

SimResult RunSim(const SimOptions& options, const std::vector<ScriptEvent>& script) {
  std::error_code ec;
  std::filesystem::create_directories(options.outDir, ec);
  SimHost host(options, script);
  MachineConfig config;
  config.startSecondOfDay = options.startSecondOfDay;
  config.mouseInstalled = !options.noMouse;
  config.trace = !options.tracePath.empty();
  SetSoundRendering(!options.wavPath.empty());
  StartMachine(host, config);
  SimResult result;
  result.run = RunProgram(flow::Program);
  host.Finish(result.run);
  result.seconds = SecondsOf(Now());
  result.phase = CurrentPhase();
  result.score = flow::game.score;
  result.error = host.error();
  SetSoundRendering(true);  // the power-on setting, for whatever runs next in this process
  return result;
}

std::string SummaryLine(const SimResult& r) {
  char line[256];
  std::snprintf(line, sizeof line, "ended=%d status=%d seconds=%.6f phase=%s score=%d",
                r.run.ended ? 1 : 0, r.run.exitStatus, r.seconds,
                r.phase.empty() ? "-" : r.phase.c_str(), r.score);
  return line;
}

}  // namespace hosts::sim
