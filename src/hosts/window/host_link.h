// What the window thread and the machine thread hand each other: input going in, pictures coming
// out, and the run's state. Only this struct is touched by both threads; everything in it is
// either atomic or taken under its lock: `lock` for input, `frameLock` for the picture.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "hosts/flight/game_result.h"
#include "hosts/realtime/input_event.h"
#include "hosts/realtime/picture_changes.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace hosts::window {

/// One piece of input for the machine, in the order it happened (a screenshot is taken at the
/// moment the machine takes the request, so a recording can name that moment).
using realtime::InputEvent;

/// One picture as shown: a completed scan of the display (colour numbers of the standard
/// palette, the mouse cursor drawn in) and their RGB.
struct Frame {
  platform::Page pixels{};
  realtime::Palette rgb{};  // 0xRRGGBB of each colour number
  bool text = false;        // the text screen rather than graphics
};

/// A screenshot the machine took, for the window thread to save under `path`.
struct Shot {
  Frame frame;
  std::filesystem::path path;
  std::string error;  // why there is no file to save it to, else ""
};

/// Whether the window thread saved a screenshot, for the recording's line of it.
struct ShotOutcome {
  std::string name;  // the name the recording gives it, its file's stem
  bool saved = false;
};

struct HostLink {
  std::mutex lock;
  std::condition_variable wake;  // the machine waits on it while paused; Send wakes it

  // Window thread to machine, under `lock`.
  std::deque<InputEvent> input;

  // Machine to window thread: the latest completed scan that differed from the one before, under
  // `frameLock`. A lock of its own, because applying input can complete a scan: the machine hands
  // the picture over while it still holds `lock`.
  std::mutex frameLock;
  Frame frame;
  std::uint64_t frameSerial = 0;
  /// Called on the machine thread when a new picture (or the end of the run) is ready.
  std::function<void()> notify = [] {};

  std::atomic<long> stalls{0};  // times the machine fell too far behind and was rebased
  std::atomic<platform::Cycles> emulatedNow{0};  // emulated time at the last service call
  std::atomic<const char*> phase{"-"};           // the phase the program entered last (a literal)
  std::atomic<int> titleMenus{0};                // times the program entered TitleMenu
  std::deque<Shot> shots;  // taken on Screenshot input, waiting to be saved; under `lock`
  std::deque<ShotOutcome> shotOutcomes;  // saved or not, for the recording; under `lock`
  std::string recordingError;  // why the recording stopped, once it did, else ""; under `lock`
  // The flight as a game's rating left it, for the window thread to keep the game at once; the
  // games rated so far tell it that it grew. Under `lock`.
  std::string flightSoFar;
  int gamesRated = 0;

  std::atomic<bool> done{false};  // RunProgram has returned
  platform::RunResult result;     // valid once `done`
  std::string closingLine;        // valid once `done`: "ended=1 status=0 seconds=..."
  std::string verdict;            // valid once `done`: a replay's, beside the flight's; else ""
  std::string gamesVerdict;       // valid once `done`: how a replay's games went beside the
                                  //   flight's result lines, "" when as they say
  bool replayStopped = false;     // valid once `done`: the player stopped the replay
  /// Valid once `done`: the run's games, which the logbook keeps.
  std::vector<hosts::flight::GameResult> games;

  /// Queues input for the machine's next service call.
  void Send(InputEvent e) {
    {
      std::lock_guard<std::mutex> hold(lock);
      input.push_back(e);
    }
    wake.notify_one();
  }
};

}  // namespace hosts::window
