// X11 errors. Implements:
//   protocol errors - SDL wakes its waiting thread with a message sent to the window from a
//                     second connection; when the server handles it after the window was
//                     recreated or closed it answers BadWindow, which Xlib's default handler
//                     would turn into exit status 1. That one is dropped; others go on to the
//                     handler that was there before (SDL's, then Xlib's).
//   a lost server   - one "korvelin:" line and status 1 (Xlib allows the handler no return)
// libX11 is the one SDL loaded; it is looked up, not linked, so a build without X runs as well.
#include "hosts/window/x11_errors.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdlib>
#include <cstring>

#include "hosts/common/operating_system.h"
#include "hosts/window/x11_window.h"

namespace hosts::window {

namespace {

XErrorHandler previousHandler = nullptr;

int OnProtocolError(Display* display, XErrorEvent* error) {
  if (error->request_code == X_SendEvent && error->error_code == BadWindow) return 0;
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

int OnLostServer(Display*) {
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

}  // namespace hosts::window
