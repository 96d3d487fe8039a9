// The player's rules (realtime/player_rules.h) for the page's script, inside its WebAssembly:
// one entry takes each device event in plain numbers and answers in JSON text. The numbers and
// words the two share are named in player_entry_names.h, which the build writes into the page's
// korvelin-constants.js (PlayerEvent, PlayerKey, PlayerMod, PlayerFlag, PlayerAsk, PlayerPad,
// PlayerGamepad, PlayerMouse, PlayerPause; Button and Input for the buttons and the machine's
// input), so that no script writes them again.
//
// The page's side, with `M` the module createKorvelin made:
//
//   const answer = JSON.parse(M.UTF8ToString(
//       M._korvelin_player_event(kind, code, flags, mods, x, y, dx, dy, performance.now())));
//
// korvelin_player_event(kind, code, flags, mods, x, y, dx, dy, ms), every argument a number:
//   kind   PlayerEvent.NAME (Begin, Press, Key, ...)
//   code   Press, Release, TouchButton: Button.Left|Right|Middle; Key: PlayerKey.NAME; Ask:
//          PlayerAsk.Card|Mute|Fullscreen|Logbook; Begin: the speed (0: 100%);
//          FullscreenChanged: 1 on, 0 off; ScaleShown: the scale asked for; Poll: the gamepad's
//          buttons held, the sum of PlayerPad's bits (below); Phase: the phase's place in Phase
//          (its names in order); LogbookRows: the games a logbook screen lists;
//          Choices: how many buttons the page offers (below)
//   flags  the sum of PlayerFlag's bits: Down (Key, TouchButton: down, else up), Repeat (Key),
//          Over (Motion: the pointer is over the picture), Replay (Begin), More (Poll: another
//          gamepad follows), EscHeld (Key: the page's keyboard lock holds Esc in fullscreen)
//   mods   the sum of PlayerMod's bits: Shift (a browser tells no side: send the keydown and
//          keyup of ShiftLeft and ShiftRight as keys LeftShift and RightShift), Ctrl, Alt, Meta,
//          ScrollLock, NumLock, CapsLock; Poll: the keyboard's as the last key or mouse event
//          told them (getModifierState), which a Back held to Esc is pressed with
//   x, y   Press, Motion: the point under the pointer in screen pixels of the 640x200 picture;
//          Poll: the gamepad's left stick, -1 (left, up) to 1 (right, down)
//   dx, dy Motion, TouchDrag: the motion in screen pixels; Poll: dx the right trigger, 0 to 1
//   ms     performance.now()
// It returns the answer's text, valid until the next call:
//   {"input": [KIND, A, B, ...],       the machine's input, three numbers each (Input)
//    "capture": 0|1, "release": 0|1,   ask for pointer lock (then send CaptureGranted), end it
//    "fullscreen": 0|1,                toggle fullscreen (then send FullscreenChanged or Refused)
//    "clock": 0|1, "card": 0|1, "sound": 0|1,   the pause, the card, the mute changed
//    "taken": 0|1,                     the key was the rules': prevent the browser's default
//    "logbook": 0|1, "watch": 0|1, "flyAgain": 0|1,   a logbook screen changed, watch its
//                                      chosen game, a new game after leaving it
//    "choice": 0|1, "pressChoice": 0|1,   between two programs: show the choice among the
//                                      page's buttons again, press the one chosen (below)
//    "state": {"mouse": PlayerMouse.*, "pause": PlayerPause.*, "paused": 0|1, "card": 0|1,
//              "logbook": 0|1, "logbookChoice": ROW,
//              "muted": 0|1, "held": BUTTON-BITS, "speed": PERCENT, "running": 0|1,
//              "replaying": 0|1, "touch": 0|1, "pads": N,   gamepads connected: the card shows
//              its "pad" rows while N > 0 (help_card.h), and a change of N says "card": 1 while
//              it is open
//              "choices": N, "choice": I, "choiceShown": 0|1},   the page's buttons as last told,
//              the one chosen (from 0), whether to mark it
//    "lights": {"fire": 0|1, "choose": 0|1, "pause": 0|1, "sound": 0|1},   the touch bar held
//    "notices": [{"topic": "esc|pause|...", "text": "..." ("": take it away),
//                 "ms": 2000 (0: until the topic's next)}],
//    "status": ["speed 100%", ...], "statusHostAt": N}   the page's own words go at N
//
// The keys for the mouse: KeyboardEvent.code Space is PlayerKey.Space (the left button, held as
// long as the key), Enter and NumpadEnter PlayerKey.Enter (the right one, without Alt), the
// arrows PlayerKey.Up|Down|Left|Right (down and up, as any key; their repeats change nothing).
// While one is held, send a Poll at each animation frame (none of a gamepad: code, x, y, dx 0),
// which moves the mouse by the time passed. The card's "mousekeys" rows tell them (help_card.h).
//
// A gamepad (the Gamepad API): send PadAdded at gamepadconnected and PadRemoved at
// gamepaddisconnected, each once a pad (the rules count them, and let go what a pad held when
// it goes); then, at each animation frame while any is connected, one Poll a connected pad of
// navigator.getGamepads(), flag More on all but the last (the rules take them as one: the
// buttons of all, the stick pushed furthest, the trigger pulled furthest). Read a pad of the
// standard mapping through PlayerGamepad: code = the sum of BIT for each [INDEX, BIT] of
// PlayerGamepad.buttons whose buttons[INDEX].pressed, x = axes[PlayerGamepad.stick[0]],
// y = axes[PlayerGamepad.stick[1]], dx = buttons[PlayerGamepad.trigger].value. The rules steer
// by the time between two Polls (a full push of the stick crosses the screen in a second) and
// hold Back's Esc for a second: polls at each refresh are what they need, none in between. A
// Poll with flag More answers with nothing changed: the pads are taken at the last one. The
// buttons mean as in the window: A or the trigger the left button, B the right one, Start the
// pause, Y the card, Back held for a second Esc (the game's, never the pointer lock's). Between
// two programs (the closing notice, "running": 0) nothing takes the mouse and the page's buttons
// come next: send Choices with how many it offers (Fly again, the logbook's buttons, in the
// page's order) whenever that is not the answer's "choices"; the rules move "choice" among them
// at the D-pad's presses (a step a press, within them), and say "pressChoice" at A or the
// trigger. Mark the button "choice" while "choiceShown" (a "choice": 1 says it changed), and
// press it at "pressChoice"; so that a pad alone flies again and watches a kept flight. The keys
// for the mouse are the browser's then ("taken": 0): Enter presses the button in focus.
//
// An unknown kind is nothing; an unknown key is PlayerKey.Other. The rules keep their state
// here, one for the page: the page keeps none of its own.
#include <emscripten.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "game/flow/game.h"
#include "hosts/realtime/input_event.h"
#include "hosts/realtime/player_rules.h"
#include "hosts/web/player_entry_names.h"

namespace {

using hosts::realtime::PlayerEvent;
using Kind = PlayerEvent::Kind;
using hosts::realtime::InputEvent;
using hosts::realtime::Key;
using hosts::web::kPlayerAsks;
using hosts::web::kPlayerEvents;
using hosts::web::kPlayerKeys;
namespace flag = hosts::web::entry_flag;
namespace pad = hosts::realtime::pad;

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

void Flag(std::string& out, const char* name, bool on) {
  Quote(out, name);
  out += on ? ":1," : ":0,";
}

hosts::realtime::PlayerState gState =
    hosts::realtime::StartingState(hosts::realtime::HostKind::Page, false);
hosts::realtime::PadState gMorePads;  // the pads of this Poll so far, as one
std::string gAnswer;

/// The answer's JSON text for `step`, whose state is gState.
const char* Answer(const hosts::realtime::PlayerStep& step);

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* korvelin_player_event(int kind, int code, int flags, int mods,
                                                       double x, double y, double dx, double dy,
                                                       double ms) {
  // A kind the rules do not know is Shown, which changes nothing.
  const bool known = kind >= 0 && kind < static_cast<int>(std::size(kPlayerEvents));
  PlayerEvent e{.kind = known ? static_cast<Kind>(kind) : Kind::Shown,
                .down = (flags & flag::kDown) != 0,
                .repeat = (flags & flag::kRepeat) != 0,
                .over = (flags & flag::kOver) != 0,
                .replay = (flags & flag::kReplay) != 0,
                .escHeld = (flags & flag::kEscHeld) != 0,
                .mods = static_cast<std::uint16_t>(mods),
                .x = x,
                .y = y,
                .dx = dx,
                .dy = dy,
                .ms = ms};
  switch (e.kind) {
    case Kind::Press:
    case Kind::Release:
    case Kind::TouchButton:
      e.button = code;
      break;
    case Kind::Key:
      e.key = code > 0 && code < static_cast<int>(std::size(kPlayerKeys)) ? static_cast<Key>(code)
                                                                          : Key::Other;
      break;
    case Kind::Ask:
      e.ask = code >= 0 && code < static_cast<int>(std::size(kPlayerAsks))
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
      if (flags & flag::kMore) return Answer({.state = gState});
      e.pad = gMorePads;
      e.x = e.y = e.dx = 0;
      gMorePads = {};
      break;
    }
    case Kind::Phase:
      e.why = code >= 0 && code < static_cast<int>(std::size(flow::kPhaseNames))
                  ? flow::kPhaseNames[code]
                  : std::string_view();
      break;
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
  Flag(a, "taken", step.tasks.taken);
  Flag(a, "logbook", step.tasks.logbookChanged);
  Flag(a, "watch", step.tasks.watch);
  Flag(a, "flyAgain", step.tasks.flyAgain);
  Flag(a, "choice", step.tasks.choiceChanged);
  Flag(a, "pressChoice", step.tasks.pressChoice);
  a += "\"state\":{\"mouse\":";
  Quote(a, hosts::web::kMouseWords[static_cast<int>(gState.mouse)].value);
  a += ",\"pause\":";
  Quote(a, hosts::web::kPauseWords[static_cast<int>(gState.pause)].value);
  a += ',';
  Flag(a, "paused", hosts::realtime::MachinePaused(gState));
  Flag(a, "card", gState.card);
  Flag(a, "logbook", gState.logbook);
  a += "\"logbookChoice\":" + std::to_string(gState.logbookChoice) + ',';
  Flag(a, "muted", gState.muted);
  Flag(a, "running", gState.running);
  Flag(a, "replaying", gState.replaying);
  Flag(a, "touch", gState.touch);
  a += "\"held\":" + std::to_string(gState.held) + ",\"speed\":" + std::to_string(gState.speed) +
       ",\"pads\":" + std::to_string(gState.pads) +
       ",\"choices\":" + std::to_string(gState.choices) +
       ",\"choice\":" + std::to_string(gState.choice) + ',';
  Flag(a, "choiceShown", hosts::realtime::ChoiceShown(gState));
  a.pop_back();  // the last flag's comma
  const hosts::realtime::TouchLights lit = hosts::realtime::TouchLit(gState);
  a += "},\"lights\":{";
  Flag(a, "fire", lit.fire);
  Flag(a, "choose", lit.choose);
  Flag(a, "pause", lit.pause);
  Flag(a, "sound", lit.sound);
  a.back() = '}';  // the last flag's comma
  a += ",\"notices\":[";
  for (std::size_t i = 0; i < step.notices.size(); ++i) {
    const hosts::realtime::NoticeChange& n = step.notices[i];
    if (i != 0) a += ',';
    a += "{\"topic\":";
    Quote(a, hosts::web::kTopicWords[static_cast<int>(n.topic)]);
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
