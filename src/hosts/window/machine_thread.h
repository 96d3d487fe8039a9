// The machine's own thread: the program runs here on the emulated machine, paced to the wall
// clock, fed from and reporting to the window thread through a HostLink.
#pragma once

#include <thread>

#include "hosts/flight/reader.h"
#include "hosts/flight/writer.h"
#include "hosts/window/audio_out.h"
#include "hosts/window/command_line.h"
#include "hosts/window/host_link.h"

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

/// A recorded flight, for the machine thread: where to record one, or the one to replay.
struct Flight {
  hosts::flight::ScriptRecorder* recorder = nullptr;    // --record: each input written as taken
  const hosts::flight::ParsedScript* replay = nullptr;  // --replay: its inputs, start and mouse
};

/// Starts the program on a new thread, on a machine set up by `options` (its clock, its mouse;
/// a replay's own where the options leave them); `audio` is played into when it is open. The
/// thread sets `link.done`, `link.result` and `link.closingLine` when the program has ended.
/// `flight`'s objects outlive the thread.
std::thread StartMachineThread(HostLink& link, AudioOut& audio, const CommandLine& options,
                               Flight flight);

}  // namespace hosts::window
