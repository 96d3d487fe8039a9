// The window on the X server. Implements: its rectangle asked of the server through the libX11
// that SDL loaded (looked up, not linked, as x11_errors.cpp does).
#include "hosts/window/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include "hosts/common/operating_system.h"

namespace hosts::window {

std::optional<SDL_Rect> X11WindowRect(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  using GetAttributes = Status (*)(Display*, Window, XWindowAttributes*);
  using Translate = Bool (*)(Display*, Window, Window, int, int, int*, int*, Window*);
  const auto getAttributes = reinterpret_cast<GetAttributes>(
      hosts::SymbolOfLoadedLibrary(kX11Library, "XGetWindowAttributes"));
  const auto translate = reinterpret_cast<Translate>(
      hosts::SymbolOfLoadedLibrary(kX11Library, "XTranslateCoordinates"));
  std::optional<SDL_Rect> rect;
  XWindowAttributes a{};
  int x = 0, y = 0;
  Window child = 0;
  Display* display = info.info.x11.display;
  const Window xid = info.info.x11.window;
  if (getAttributes != nullptr && translate != nullptr && getAttributes(display, xid, &a) != 0 &&
      translate(display, xid, a.root, 0, 0, &x, &y, &child)) {
    rect = SDL_Rect{x, y, a.width, a.height};
  }
  return rect;
}

}  // namespace hosts::window
