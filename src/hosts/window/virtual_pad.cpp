// The tests' controller. Implements: the FIFO opened without waiting for a writer, and read on
// a thread of its own for as long as the window runs, an end (no writer yet, or none any more)
// waited out, so that a writer may come and go; a file is read as it grows. Its lines are played
// on the window's thread (SDL's joystick calls stay on one), each batch announced by an event of
// the reader's own; the virtual joystick is described as a game controller with every button
// and axis, so that SDL maps it as one.
#include "hosts/window/virtual_pad.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "hosts/common/operating_system.h"

namespace hosts::window {

namespace {

constexpr int kReadWaitMs = 100;  // how often the reader looks whether it is to stop, or for more

void Complain(const std::string& line) {
  std::fprintf(stderr, "korvelin: KORVELIN_VIRTUAL_PAD: cannot play '%s'\n", line.c_str());
}

}  // namespace

std::unique_ptr<VirtualPad> VirtualPad::FromEnvironment() {
  const char* path = std::getenv("KORVELIN_VIRTUAL_PAD");
  if (path == nullptr || *path == '\0') return nullptr;
  const int fd = OpenToRead(path, true);
  if (fd < 0) {
    std::fprintf(stderr, "korvelin: KORVELIN_VIRTUAL_PAD: cannot open '%s'\n", path);
    return nullptr;
  }
  return std::make_unique<VirtualPad>(fd, SDL_RegisterEvents(1));
}

VirtualPad::VirtualPad(int fd, Uint32 wakeEvent)
    : fd_(fd), wakeEvent_(wakeEvent), reader_([this] { Read(); }) {}

VirtualPad::~VirtualPad() {
  stop_ = true;
  reader_.join();
  CloseDescriptor(fd_);
  if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
}

void VirtualPad::Read() {
  std::string pending;
  char buffer[512];
  while (!stop_) {
    if (WaitToRead(fd_, kReadWaitMs) <= 0) continue;
    const long n = ReadSome(fd_, buffer, sizeof buffer);
    if (n <= 0) {  // no writer now, or nothing more yet
      std::this_thread::sleep_for(std::chrono::milliseconds(kReadWaitMs));
      continue;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    bool any = false;
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      std::lock_guard<std::mutex> hold(lock_);
      lines_.push_back(pending.substr(0, end));
      pending.erase(0, end + 1);
      any = true;
    }
    if (any) {
      SDL_Event e{};
      e.type = wakeEvent_;
      SDL_PushEvent(&e);
    }
  }
}

bool VirtualPad::Take(const SDL_Event& e) {
  if (e.type != wakeEvent_) return false;
  std::deque<std::string> lines;
  {
    std::lock_guard<std::mutex> hold(lock_);
    lines.swap(lines_);
  }
  for (const std::string& line : lines) Play(line);
  return true;
}

void VirtualPad::Play(const std::string& line) {
  std::istringstream in(line);
  std::string verb, name;
  int value = 0;
  in >> verb;
  if (verb == "attach" && joystick_ == nullptr) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "KORVELIN test controller";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    joystick_ = index < 0 ? nullptr : SDL_JoystickOpen(index);
    if (joystick_ == nullptr) return Complain(line + ": " + SDL_GetError());
    for (const auto trigger : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
      SDL_JoystickSetVirtualAxis(joystick_, trigger, SDL_JOYSTICK_AXIS_MIN);
    return;
  }
  if (verb == "detach" && joystick_ != nullptr) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    return;
  }
  if (joystick_ != nullptr && (in >> name >> value)) {
    if (verb == "button") {
      const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
      if (b != SDL_CONTROLLER_BUTTON_INVALID &&
          SDL_JoystickSetVirtualButton(joystick_, b, value != 0 ? 1 : 0) == 0)
        return;
    } else if (verb == "axis") {
      const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
      if (a != SDL_CONTROLLER_AXIS_INVALID &&
          SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(value)) == 0)
        return;
    }
  }
  Complain(line);
}

}  // namespace hosts::window
