// The machine's own thread: the program runs here on the emulated machine, paced to the wall
// clock, fed from and reporting to the window thread through a HostLink.
#pragma once

#include <thread>

#include "hosts/window/audio_out.h"
#include "hosts/window/command_line.h"
#include "hosts/window/host_link.h"

namespace hosts::window {

using namespace platform;  // a host speaks the machine's terms throughout

/// Starts the program on a new thread, on a machine set up by `options` (its clock, its mouse);
/// `audio` is played into when it is open. The thread sets `link.done` and `link.result` when the
/// program has ended.
std::thread StartMachineThread(HostLink& link, AudioOut& audio, const CommandLine& options);

}  // namespace hosts::window
