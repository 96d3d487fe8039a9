// The player's rules (realtime/player_rules.h) for the page's script, inside its WebAssembly:
// one entry takes each device event in plain numbers and answers in JSON text; a second hands
// over, once, every number the page shares with the rules, so that no script writes them again.
//
// The page's side, with `M` the module createKorvelin made:
//
//   const values = JSON.parse(M.UTF8ToString(M._korvelin_player_values()));
//   const answer = JSON.parse(M.UTF8ToString(
//       M._korvelin_player_event(kind, code, flags, mods, x, y, dx, dy, performance.now())));
//
// korvelin_player_event(kind, code, flags, mods, x, y, dx, dy, ms), every argument a number:
//   kind   values.event.NAME (Begin, Press, Key, ...), as PlayerEvent::Kind
//   code   Press, Release, TouchButton: values.button.left|right|middle; Key: values.key.NAME;
//          Ask: values.ask.card|mute|fullscreen; Begin: the speed (0: 100%); FullscreenChanged:
//          1 on, 0 off; ScaleShown: the scale asked for; Poll: the gamepad's buttons held, the
//          sum of values.pad's bits (below)
//   flags  values.flag: down (Key, TouchButton: down, else up), repeat (Key), over (Motion: the
//          pointer is over the picture), replay (Begin), more (Poll: another gamepad follows)
//   mods   the sum of values.mod's bits: shift (a browser tells no side: send the keydown and
//          keyup of ShiftLeft and ShiftRight as keys leftShift and rightShift), ctrl, alt, meta,
//          scrollLock, numLock, capsLock; Poll: the keyboard's as the last key or mouse event
//          told them (getModifierState), which a Back held to Esc is pressed with
//   x, y   Press, Motion: the point under the pointer in screen pixels of the 640x200 picture;
//          Poll: the gamepad's left stick, -1 (left, up) to 1 (right, down)
//   dx, dy Motion, TouchDrag: the motion in screen pixels; Poll: dx the right trigger, 0 to 1
//   ms     performance.now()
// It returns the answer's text, valid until the next call:
//   {"input": [KIND, A, B, ...],       the machine's input, three numbers each (values.input)
//    "capture": 0|1, "release": 0|1,   ask for pointer lock (then send CaptureGranted), end it
//    "fullscreen": 0|1,                toggle fullscreen (then send FullscreenChanged or Refused)
//    "clock": 0|1, "card": 0|1, "sound": 0|1,   the pause, the card, the mute changed
//    "state": {"mouse": "following|captured|released", "pause": "none|key|away",
//              "paused": 0|1, "card": 0|1, "muted": 0|1, "held": BUTTON-BITS, "speed": PERCENT,
//              "pads": N},   gamepads connected: the card shows its "pad" rows while N > 0
//                            (help_card.h), and a change of N says "card": 1 while it is open
//    "notices": [{"topic": "esc|pause|...", "text": "..." ("": take it away),
//                 "ms": 2000 (0: until the topic's next)}],
//    "status": ["speed 100%", ...], "statusHostAt": N}   the page's own words go at N
//
// The keys for the mouse: KeyboardEvent.code Space is values.key.space (the left button, held as
// long as the key), Enter and NumpadEnter values.key.enter (the right one, without Alt), the
// arrows values.key.up|down|left|right (down and up, as any key; their repeats change nothing).
// While one is held, send a Poll at each animation frame (none of a gamepad: code, x, y, dx 0),
// which moves the mouse by the time passed. The card's "mousekeys" rows tell them (help_card.h).
//
// A gamepad (the Gamepad API): send PadAdded at gamepadconnected and PadRemoved at
// gamepaddisconnected, each once a pad (the rules count them, and let go what a pad held when
// it goes); then, at each animation frame while any is connected, one Poll a connected pad of
// navigator.getGamepads(), flag more on all but the last (the rules take them as one: the
// buttons of all, the stick pushed furthest, the trigger pulled furthest). Read a pad of the
// standard mapping through values.gamepad: code = the sum of BIT for each [INDEX, BIT] of
// values.gamepad.buttons whose buttons[INDEX].pressed, x = axes[values.gamepad.stick[0]],
// y = axes[values.gamepad.stick[1]], dx = buttons[values.gamepad.trigger].value. The rules steer
// by the time between two Polls (a full push of the stick crosses the screen in a second) and
// hold Back's Esc for a second: polls at each refresh are what they need, none in between. A
// Poll with flag more answers with nothing changed: the pads are taken at the last one. The
// buttons mean as in the window: A or the trigger the left button, B the right one, Start the
// pause, Y the card, Back held for a second Esc (the game's, never the pointer lock's).
//
// The rules keep their state here, one for the page: the page keeps none of its own.
#include <emscripten.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "hosts/realtime/input_event.h"
#include "hosts/realtime/pacer.h"
#include "hosts/realtime/player_rules.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"

namespace {

using hosts::realtime::PlayerEvent;
using Kind = PlayerEvent::Kind;
using hosts::realtime::Key;
namespace mod = hosts::realtime::mod;

// Bits of the entry's `flags`.
constexpr int kDown = 1, kRepeat = 2, kOver = 4, kReplay = 8, kMore = 16;

template <class T>
struct Named {
  const char* name;
  T value;
};

constexpr Named<Kind> kEvents[] = {
    {"Begin", Kind::Begin},
    {"End", Kind::End},
    {"Close", Kind::Close},
    {"Press", Kind::Press},
    {"Release", Kind::Release},
    {"Motion", Kind::Motion},
    {"TouchDown", Kind::TouchDown},
    {"TouchDrag", Kind::TouchDrag},
    {"TouchButton", Kind::TouchButton},
    {"TouchSeen", Kind::TouchSeen},
    {"Key", Kind::Key},
    {"Ask", Kind::Ask},
    {"FocusLost", Kind::FocusLost},
    {"FocusGained", Kind::FocusGained},
    {"Hidden", Kind::Hidden},
    {"Shown", Kind::Shown},
    {"CaptureGranted", Kind::CaptureGranted},
    {"CaptureLost", Kind::CaptureLost},
    {"FullscreenChanged", Kind::FullscreenChanged},
    {"FullscreenRefused", Kind::FullscreenRefused},
    {"TitleMenu", Kind::TitleMenu},
    {"ScaleShown", Kind::ScaleShown},
    {"PadAdded", Kind::PadAdded},
    {"PadRemoved", Kind::PadRemoved},
    {"Poll", Kind::Poll},
};
static_assert(std::size(kEvents) == static_cast<int>(Kind::Poll) + 1);

constexpr Named<Key> kKeys[] = {
    {"other", Key::Other},
    {"esc", Key::Esc},
    {"f1", Key::F1},
    {"question", Key::Question},
    {"p", Key::P},
    {"pause", Key::Pause},
    {"m", Key::M},
    {"f", Key::F},
    {"enter", Key::Enter},
    {"f5", Key::F5},
    {"f10", Key::F10},
    {"pageUp", Key::PageUp},
    {"pageDown", Key::PageDown},
    {"leftShift", Key::LeftShift},
    {"rightShift", Key::RightShift},
    {"space", Key::Space},
    {"up", Key::Up},
    {"down", Key::Down},
    {"left", Key::Left},
    {"right", Key::Right},
};
static_assert(std::size(kKeys) == static_cast<int>(Key::Right) + 1);

using hosts::realtime::InputEvent;
constexpr Named<InputEvent::Kind> kInputs[] = {
    {"MoveTo", InputEvent::Kind::MoveTo},         {"MoveBy", InputEvent::Kind::MoveBy},
    {"ButtonDown", InputEvent::Kind::ButtonDown}, {"ButtonUp", InputEvent::Kind::ButtonUp},
    {"EscPress", InputEvent::Kind::EscPress},     {"Speed", InputEvent::Kind::Speed},
    {"Pause", InputEvent::Kind::Pause},           {"Close", InputEvent::Kind::Close},
    {"Screenshot", InputEvent::Kind::Screenshot},
};
static_assert(std::size(kInputs) == static_cast<int>(InputEvent::Kind::Screenshot) + 1);

constexpr Named<int> kButtons[] = {
    {"left", platform::button::kLeft},
    {"right", platform::button::kRight},
    {"middle", platform::button::kMiddle},
};
constexpr Named<int> kShifts[] = {
    {"rightShift", platform::shift::kRightShift},
    {"leftShift", platform::shift::kLeftShift},
    {"ctrl", platform::shift::kCtrl},
    {"alt", platform::shift::kAlt},
    {"scrollLock", platform::shift::kScrollLock},
    {"numLock", platform::shift::kNumLock},
    {"capsLock", platform::shift::kCapsLock},
    {"insert", platform::shift::kInsert},
};
constexpr Named<int> kMods[] = {
    {"leftShift", mod::kLeftShift},
    {"rightShift", mod::kRightShift},
    {"shift", mod::kShift},
    {"ctrl", mod::kCtrl},
    {"alt", mod::kAlt},
    {"meta", mod::kMeta},
    {"scrollLock", mod::kScrollLock},
    {"numLock", mod::kNumLock},
    {"capsLock", mod::kCapsLock},
};
constexpr Named<int> kFlags[] = {
    {"down", kDown}, {"repeat", kRepeat}, {"over", kOver}, {"replay", kReplay}, {"more", kMore}};
namespace pad = hosts::realtime::pad;
constexpr Named<int> kPadButtons[] = {
    {"a", pad::kA},       {"b", pad::kB},         {"y", pad::kY},
    {"back", pad::kBack}, {"start", pad::kStart}, {"up", pad::kUp},
    {"down", pad::kDown}, {"left", pad::kLeft},   {"right", pad::kRight},
};
// The Gamepad API's standard mapping: the buttons by their index, the left stick's axes and the
// right trigger's button.
constexpr std::pair<int, std::uint16_t> kStandardButtons[] = {
    {0, pad::kA},   {1, pad::kB},     {3, pad::kY},     {8, pad::kBack},   {9, pad::kStart},
    {12, pad::kUp}, {13, pad::kDown}, {14, pad::kLeft}, {15, pad::kRight},
};
constexpr int kStandardStickX = 0, kStandardStickY = 1, kStandardTrigger = 7;
constexpr Named<hosts::realtime::Ask> kAsks[] = {
    {"card", hosts::realtime::Ask::Card},
    {"mute", hosts::realtime::Ask::Mute},
    {"fullscreen", hosts::realtime::Ask::Fullscreen},
};
constexpr const char* kTopics[] = {"speed",      "pause", "sound",     "mouse", "screenshot", "esc",
                                   "fullscreen", "hint",  "recording", "scale", "controller"};
static_assert(std::size(kTopics) == static_cast<int>(hosts::realtime::NoticeTopic::kCount));
constexpr const char* kMouseModes[] = {"following", "captured", "released"};
constexpr const char* kPauses[] = {"none", "key", "away"};

/// `text` as a JSON string.
void Quote(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[(c >> 4) & 0xf];
      out += kHex[c & 0xf];
    } else {
      out += c;
    }
  }
  out += '"';
}

template <class T>
void Object(std::string& out, const char* name, const Named<T>* begin, const Named<T>* end) {
  Quote(out, name);
  out += ":{";
  for (const Named<T>* n = begin; n != end; ++n) {
    if (n != begin) out += ',';
    Quote(out, n->name);
    out += ':' + std::to_string(static_cast<int>(n->value));
  }
  out += '}';
}

void Flag(std::string& out, const char* name, bool on) {
  Quote(out, name);
  out += on ? ":1," : ":0,";
}

hosts::realtime::PlayerState gState =
    hosts::realtime::StartingState(hosts::realtime::HostKind::Page, false);
hosts::realtime::PadState gMorePads;  // the pads of this Poll so far, as one
std::string gAnswer;
std::string gValues;

/// The answer's JSON text for `step`, whose state is gState.
const char* Answer(const hosts::realtime::PlayerStep& step);

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* korvelin_player_values() {
  if (!gValues.empty()) return gValues.c_str();
  std::string& v = gValues;
  v = "{";
  Object(v, "event", std::begin(kEvents), std::end(kEvents));
  v += ',';
  Object(v, "key", std::begin(kKeys), std::end(kKeys));
  v += ',';
  Object(v, "input", std::begin(kInputs), std::end(kInputs));
  v += ',';
  Object(v, "button", std::begin(kButtons), std::end(kButtons));
  v += ',';
  Object(v, "shift", std::begin(kShifts), std::end(kShifts));
  v += ',';
  Object(v, "mod", std::begin(kMods), std::end(kMods));
  v += ',';
  Object(v, "flag", std::begin(kFlags), std::end(kFlags));
  v += ',';
  Object(v, "ask", std::begin(kAsks), std::end(kAsks));
  v += ',';
  Object(v, "pad", std::begin(kPadButtons), std::end(kPadButtons));
  v += ",\"gamepad\":{\"buttons\":[";
  for (const auto& [index, bit] : kStandardButtons) {
    if (index != kStandardButtons[0].first) v += ',';
    v += '[' + std::to_string(index) + ',' + std::to_string(bit) + ']';
  }
  v += "],\"stick\":[" + std::to_string(kStandardStickX) + ',' + std::to_string(kStandardStickY) +
       "],\"trigger\":" + std::to_string(kStandardTrigger) + '}';
  v += ",\"speeds\":[";
  for (const int speed : hosts::realtime::kSpeeds) {
    if (speed != hosts::realtime::kSpeeds[0]) v += ',';
    v += std::to_string(speed);
  }
  v += "]}";
  return v.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* korvelin_player_event(int kind, int code, int flags, int mods,
                                                       double x, double y, double dx, double dy,
                                                       double ms) {
  PlayerEvent e{.kind = static_cast<Kind>(kind),
                .down = (flags & kDown) != 0,
                .repeat = (flags & kRepeat) != 0,
                .over = (flags & kOver) != 0,
                .replay = (flags & kReplay) != 0,
                .mods = static_cast<std::uint16_t>(mods),
                .x = x,
                .y = y,
                .dx = dx,
                .dy = dy,
                .ms = ms};
  if (kind < 0 || kind >= static_cast<int>(std::size(kEvents))) e.kind = Kind::Shown;  // nothing
  switch (e.kind) {
    case Kind::Press:
    case Kind::Release:
    case Kind::TouchButton:
      e.button = code;
      break;
    case Kind::Key:
      e.key = code > 0 && code < static_cast<int>(std::size(kKeys)) ? static_cast<Key>(code)
                                                                    : Key::Other;
      break;
    case Kind::Ask:
      e.ask = code >= 0 && code < static_cast<int>(std::size(kAsks))
                  ? static_cast<hosts::realtime::Ask>(code)
                  : hosts::realtime::Ask::Card;
      break;
    case Kind::Poll: {
      const hosts::realtime::PadState one{
          .buttons = static_cast<std::uint16_t>(code & ~pad::kTrigger),
          .stickX = x,
          .stickY = y,
          .trigger = dx};
      gMorePads = hosts::realtime::Combined(gMorePads, one);
      if (flags & kMore) return Answer({.state = gState});
      e.pad = gMorePads;
      e.x = e.y = e.dx = 0;
      gMorePads = {};
      break;
    }
    default:
      e.value = code;
      break;
  }
  const hosts::realtime::PlayerStep step = hosts::realtime::Next(gState, e);
  gState = step.state;
  return Answer(step);
}

}  // extern "C"

namespace {

const char* Answer(const hosts::realtime::PlayerStep& step) {
  std::string& a = gAnswer;
  a = "{\"input\":[";
  for (std::size_t i = 0; i < step.input.size(); ++i) {
    const InputEvent& in = step.input[i];
    if (i != 0) a += ',';
    a += std::to_string(static_cast<int>(in.kind)) + ',' + std::to_string(in.a) + ',' +
         std::to_string(in.b);
  }
  a += "],";
  Flag(a, "capture", step.tasks.capture);
  Flag(a, "release", step.tasks.release);
  Flag(a, "fullscreen", step.tasks.toggleFullscreen);
  Flag(a, "clock", step.tasks.pauseChanged);
  Flag(a, "card", step.tasks.cardChanged);
  Flag(a, "sound", step.tasks.muteChanged);
  a += "\"state\":{\"mouse\":";
  Quote(a, kMouseModes[static_cast<int>(gState.mouse)]);
  a += ",\"pause\":";
  Quote(a, kPauses[static_cast<int>(gState.pause)]);
  a += ',';
  Flag(a, "paused", hosts::realtime::MachinePaused(gState));
  Flag(a, "card", gState.card);
  Flag(a, "muted", gState.muted);
  a += "\"held\":" + std::to_string(gState.held) + ",\"speed\":" + std::to_string(gState.speed) +
       ",\"pads\":" + std::to_string(gState.pads);
  a += "},\"notices\":[";
  for (std::size_t i = 0; i < step.notices.size(); ++i) {
    const hosts::realtime::NoticeChange& n = step.notices[i];
    if (i != 0) a += ',';
    a += "{\"topic\":";
    Quote(a, kTopics[static_cast<int>(n.topic)]);
    a += ",\"text\":";
    Quote(a, n.text);
    a += ",\"ms\":" + std::to_string(n.ms) + '}';
  }
  a += "],\"status\":[";
  const hosts::realtime::StatusWords status = hosts::realtime::Status(gState);
  for (std::size_t i = 0; i < status.words.size(); ++i) {
    if (i != 0) a += ',';
    Quote(a, status.words[i]);
  }
  a += "],\"statusHostAt\":" + std::to_string(status.hostWordsAt) + '}';
  return a.c_str();
}

}  // namespace
