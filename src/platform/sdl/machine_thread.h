// The machine's own thread: the program runs here on the emulated machine, paced to the wall
// clock, fed from and reporting to the window thread through a HostLink.
#pragma once

#include <thread>

#include "platform/sdl/audio_out.h"
#include "platform/sdl/host_link.h"

namespace platform::sdl {

/// Starts the program on a new thread; `audio` is played into when it is open. The thread sets
/// `link.done` and `link.result` when the program has ended.
std::thread StartMachineThread(HostLink& link, AudioOut& audio);

}  // namespace platform::sdl
