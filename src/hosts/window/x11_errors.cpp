// X11 errors. Implements:
//   protocol errors - SDL wakes its waiting thread with a message sent to the window from a
//                     second connection; when the server handles it after the window was
//                     recreated or closed it answers BadWindow, which Xlib's default handler
//                     would turn into exit status 1. That one is dropped; others go on to the
//                     handler that was there before (SDL's, then Xlib's).
//   a lost server   - the run's flight kept first (WhenDisplayLost's step, on the window's
//                     thread alone: the machine thread that meets the loss in SDL's wake-up
//                     waits for it), then one "korvelin:" line and status 1 (Xlib allows the
//                     handler no return)
// libX11 is the one SDL loaded; it is looked up, not linked, so a build without X runs as well.
#include "hosts/window/x11_errors.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "hosts/common/operating_system.h"
#include "hosts/window/x11_window.h"

namespace hosts::window {

namespace {

XErrorHandler previousHandler = nullptr;

int OnProtocolError(Display* display, XErrorEvent* error) {
  if (error->request_code == X_SendEvent && error->error_code == BadWindow) return 0;
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

std::function<void()> keepOnLoss;  // set and run on keepingThread alone
std::thread::id keepingThread;
std::atomic<bool> keeping{false};  // keepOnLoss is set
std::atomic<bool> lost{false};

int OnLostServer(Display*) {
  const bool first = !lost.exchange(true);
  if (keeping.load() && std::this_thread::get_id() != keepingThread) {
    // The window's thread meets the loss at its next call on the server and ends the program.
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  // Only the first time: a call on the server while keeping finds it lost again.
  if (first && keepOnLoss) keepOnLoss();
  hosts::WriteStandardErrorNow("korvelin: lost the connection to the display\n");
  std::_Exit(1);
}

}  // namespace

void HandleX11Errors() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
  using SetIOErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
  const auto setError = reinterpret_cast<SetErrorHandler>(
      hosts::SymbolOfLoadedLibrary(kX11Library, "XSetErrorHandler"));
  const auto setIOError = reinterpret_cast<SetIOErrorHandler>(
      hosts::SymbolOfLoadedLibrary(kX11Library, "XSetIOErrorHandler"));
  if (setError != nullptr) {
    const XErrorHandler was = setError(OnProtocolError);
    if (was != OnProtocolError) previousHandler = was;
  }
  if (setIOError != nullptr) setIOError(OnLostServer);
}

void WhenDisplayLost(std::function<void()> keep) {
  keeping.store(false);
  keepingThread = std::this_thread::get_id();
  keepOnLoss = std::move(keep);
  keeping.store(static_cast<bool>(keepOnLoss));
}

}  // namespace hosts::window
