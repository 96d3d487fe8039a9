// The machine's own thread: the program runs here on the emulated machine, paced to the wall
// clock, fed from and reporting to the window thread through a HostLink.
#pragma once

#include <functional>
#include <thread>

#include "hosts/flight/reader.h"
#include "hosts/flight/writer.h"
#include "hosts/realtime/pacer.h"
#include "hosts/realtime/sound_sink.h"
#include "hosts/window/command_line.h"
#include "hosts/window/host_link.h"

namespace hosts::window {

/// A recorded flight, for the machine thread: where to record one, or the one to replay.
struct Flight {
  hosts::flight::ScriptRecorder* recorder = nullptr;    // --record: each input written as taken
  const hosts::flight::ParsedScript* replay = nullptr;  // --replay: its inputs, start and mouse
  platform::Cycles watchFrom =
      0;  // a replay is watched from here (a game's take-off), unseen before
};

/// Runs `program` on the calling thread, as the machine thread does: on a machine set up by
/// `options` (its clock, its mouse; a replay's own where the options leave them), paced to
/// `clock`, the sound played into `sound` (none: no sound rendered), its pictures handed to the
/// link unless `unseen` (then the display is not scanned: a replay checked headless). Sets
/// `link.done`, `link.result`, `link.closingLine`, `link.verdict`, `link.gamesVerdict`,
/// `link.games` and `link.replayStopped` when the program has ended; as each game is rated, hands
/// the flight so far to `link.flightSoFar`.
void RunMachine(HostLink& link, realtime::SoundSink* sound, const CommandLine& options,
                Flight flight, realtime::WallClock& clock, const std::function<void()>& program,
                bool unseen = false);

/// Runs the game by RunMachine on a new thread, paced to the steady clock, after `first` (the
/// window raises the thread's priority there); `sound` (none: no sound) and `flight`'s objects
/// outlive the thread.
std::thread StartMachineThread(HostLink& link, realtime::SoundSink* sound,
                               const CommandLine& options, Flight flight,
                               std::function<void()> first);

/// Hands the screenshots' outcomes the window thread left in `link` to the recording: the
/// machine thread's part while it runs, the window thread's once it has ended.
void RecordShotOutcomes(HostLink& link, hosts::flight::ScriptRecorder& recorder);

}  // namespace hosts::window
