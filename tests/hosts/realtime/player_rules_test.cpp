// The player's rules as a table: every state a player can be in against every event of their
// devices, each with the state after it, the machine's input, the host's tasks and the notices;
// then the rules people argue about as named cases (a button held through a pause and through a
// release of the mouse, a click while paused and released, the middle click, each Shift, F1 and
// ?, the key that resumes after minimising), the same in the window and the page; and the words.
#include "hosts/realtime/player_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/keyboard.h"
#include "platform/mouse_driver.h"

namespace {

using hosts::realtime::HostKind;
using hosts::realtime::InputEvent;
using hosts::realtime::Key;
using hosts::realtime::MouseMode;
using hosts::realtime::Next;
using hosts::realtime::PauseCause;
using hosts::realtime::PlayerEvent;
using hosts::realtime::PlayerState;
using hosts::realtime::PlayerStep;
namespace mod = hosts::realtime::mod;
namespace button = platform::button;
namespace shift = platform::shift;
using Kind = PlayerEvent::Kind;

// ---- Words for states and answers
// ----------------------------------------------------------------

std::string Bits(int bits) {
  std::string s;
  if (bits & button::kLeft) s += "L";
  if (bits & button::kRight) s += "R";
  if (bits & button::kMiddle) s += "M";
  return s;
}

/// The state in short: the mouse (following, captured, released), the pause (P, away), the card,
/// the held buttons, a program not running.
std::string Short(const PlayerState& s) {
  std::string out = s.mouse == MouseMode::Following  ? "following"
                    : s.mouse == MouseMode::Captured ? "captured"
                                                     : "released";
  if (s.pause == PauseCause::Key) out += " P";
  if (s.pause == PauseCause::Away) out += " away";
  if (s.card) out += " card";
  if (s.held != 0) out += " held " + Bits(s.held);
  if (!s.running) out += " ended";
  if (s.closing) out += " closing";
  if (s.muted) out += " muted";
  if (s.speed != 100) out += " speed " + std::to_string(s.speed);
  return out;
}

std::string Input(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::MoveTo:
      return "to " + std::to_string(e.a) + "," + std::to_string(e.b);
    case InputEvent::Kind::MoveBy:
      return "by " + std::to_string(e.a) + "," + std::to_string(e.b);
    case InputEvent::Kind::ButtonDown:
      return "down " + Bits(e.a);
    case InputEvent::Kind::ButtonUp:
      return "up " + Bits(e.a);
    case InputEvent::Kind::EscPress:
      return "esc " + std::to_string(e.a);
    case InputEvent::Kind::Speed:
      return "speed " + std::to_string(e.a);
    case InputEvent::Kind::Pause:
      return e.a != 0 ? "pause" : "resume";
    case InputEvent::Kind::Close:
      return "close";
    case InputEvent::Kind::Screenshot:
      return "shot";
  }
  return "?";
}

const char* const kTopics[] = {"Speed", "Pause",      "Sound", "Mouse",     "Screenshot",
                               "Esc",   "Fullscreen", "Hint",  "Recording", "Scale"};
static_assert(std::size(kTopics) == static_cast<int>(hosts::realtime::NoticeTopic::kCount));

/// A step in short: "state | the machine's input | the host's tasks | notices" (each by its topic,
/// "held" until the next of its topic, "-" taken away).
std::string Short(const PlayerStep& step) {
  std::string out = Short(step.state) + " |";
  for (const InputEvent& e : step.input) out += " " + Input(e);
  out += " |";
  if (step.tasks.capture) out += " capture";
  if (step.tasks.release) out += " release";
  if (step.tasks.toggleFullscreen) out += " fullscreen";
  if (step.tasks.pauseChanged) out += " clock";
  if (step.tasks.cardChanged) out += " card";
  if (step.tasks.muteChanged) out += " sound";
  if (step.tasks.taken) out += " taken";
  out += " |";
  for (const auto& n : step.notices) {
    out += std::string(" [") + (n.text.empty() ? "-" : "") + kTopics[static_cast<int>(n.topic)] +
           (!n.text.empty() && n.ms == 0 ? " held" : "") + "]";
  }
  return out;
}

// ---- The states and the events of the table
// --------------------------------------------------------

PlayerState Running(HostKind host = HostKind::Window) {
  PlayerState s = hosts::realtime::StartingState(host, false);
  s.running = true;
  s.dragging = true;  // a finger on the picture, where the host has one, steers
  return s;
}

PlayerState With(PlayerState s, MouseMode mouse, PauseCause pause, bool card, int held) {
  s.mouse = mouse;
  s.pause = pause;
  s.card = card;
  s.held = held;
  return s;
}

const std::pair<const char*, PlayerState> kStates[] = {
    {"following", Running()},
    {"captured", With(Running(), MouseMode::Captured, PauseCause::None, false, 0)},
    {"captured, left held",
     With(Running(), MouseMode::Captured, PauseCause::None, false, button::kLeft)},
    {"released, left held",
     With(Running(), MouseMode::Released, PauseCause::None, false, button::kLeft)},
    {"paused, left held",
     With(Running(), MouseMode::Captured, PauseCause::Key, false, button::kLeft)},
    {"paused, released", With(Running(), MouseMode::Released, PauseCause::Key, false, 0)},
    {"away", With(Running(), MouseMode::Released, PauseCause::Away, false, 0)},
    {"card", With(Running(), MouseMode::Captured, PauseCause::None, true, 0)},
    {"replaying",
     [] {
       PlayerState s = Running();
       s.replaying = true;
       return s;
     }()},
    {"ended", hosts::realtime::StartingState(HostKind::Window, false)},
};

PlayerEvent Press(int bit) {
  return {.kind = Kind::Press, .button = bit, .x = 10.5, .y = 20.7};
}
PlayerEvent Release(int bit) {
  return {.kind = Kind::Release, .button = bit};
}
PlayerEvent KeyDown(Key key, std::uint16_t mods = 0) {
  return {.kind = Kind::Key, .key = key, .mods = mods};
}
PlayerEvent KeyUp(Key key, std::uint16_t mods = 0) {
  return {.kind = Kind::Key, .key = key, .down = false, .mods = mods};
}
PlayerEvent Plain(Kind kind) {
  return {.kind = kind};
}

const std::pair<const char*, PlayerEvent> kEvents[] = {
    {"press left", Press(button::kLeft)},
    {"press middle", Press(button::kMiddle)},
    {"release left", Release(button::kLeft)},
    {"motion", {.kind = Kind::Motion, .x = 100, .y = 50, .dx = 1.5, .dy = -2.25}},
    {"Esc", KeyDown(Key::Esc)},
    {"right Shift+Esc", KeyDown(Key::Esc, mod::kRightShift)},
    {"P", KeyDown(Key::P)},
    {"F1", KeyDown(Key::F1)},
    {"M", KeyDown(Key::M)},
    {"Page Up", KeyDown(Key::PageUp)},
    {"Ctrl+F10", KeyDown(Key::F10, mod::kCtrl)},
    {"Alt+Enter", KeyDown(Key::Enter, mod::kAlt)},
    {"focus lost", Plain(Kind::FocusLost)},
    {"minimised", Plain(Kind::Hidden)},
    {"capture granted", Plain(Kind::CaptureGranted)},
    {"capture lost", Plain(Kind::CaptureLost)},
    {"close", Plain(Kind::Close)},
    {"touch down", Plain(Kind::TouchDown)},
    {"touch drag", {.kind = Kind::TouchDrag, .dx = 2.5, .dy = -1}},
};

// ---- The whole table
// ---------------------------------------------------------------------------------

struct Row {
  const char* state;
  const char* event;
  const char* after;  // Short(Next(state, event))
};

const Row kTable[] = {
    {"following", "press left", "following held L | to 10,20 down L | capture |"},
    {"following", "press middle", "following held M | to 10,20 down M | |"},
    {"following", "release left", "following | | |"},
    {"following", "motion", "following | to 100,50 | |"},
    {"following", "Esc", "following | esc 0 | |"},
    {"following", "right Shift+Esc", "following | esc 1 | | [Esc]"},
    {"following", "P", "following P | pause | clock taken | [Pause held]"},
    {"following", "F1", "following card | pause | clock card taken | [-Hint]"},
    {"following", "M", "following muted | | sound taken | [Sound]"},
    {"following", "Page Up", "following speed 125 | speed 125 | taken | [Speed]"},
    {"following", "Ctrl+F10", "following | | taken |"},
    {"following", "Alt+Enter", "following | | fullscreen taken |"},
    {"following", "focus lost", "following | | |"},
    {"following", "minimised", "following away | pause | clock | [Pause held]"},
    {"following", "capture granted", "captured | | | [Mouse]"},
    {"following", "capture lost", "following | | |"},
    {"following", "close", "following closing | close | |"},
    {"following", "touch down", "following | | |"},
    {"following", "touch drag", "following | by 2,-1 | |"},
    {"captured", "press left", "captured held L | down L | |"},
    {"captured", "press middle", "released | | release | [Mouse]"},
    {"captured", "release left", "captured | | |"},
    {"captured", "motion", "captured | by 1,-2 | |"},
    {"captured", "Esc", "captured | esc 0 | |"},
    {"captured", "right Shift+Esc", "captured | esc 1 | | [Esc]"},
    {"captured", "P", "captured P | pause | clock taken | [Pause held]"},
    {"captured", "F1", "captured card | pause | clock card taken | [-Hint]"},
    {"captured", "M", "captured muted | | sound taken | [Sound]"},
    {"captured", "Page Up", "captured speed 125 | speed 125 | taken | [Speed]"},
    {"captured", "Ctrl+F10", "released | | release taken | [Mouse]"},
    {"captured", "Alt+Enter", "captured | | fullscreen taken |"},
    {"captured", "focus lost", "released | | release | [Mouse]"},
    {"captured", "minimised", "released away | pause | release clock | [Mouse] [Pause held]"},
    {"captured", "capture granted", "captured | | |"},
    {"captured", "capture lost", "released | | | [Mouse]"},
    {"captured", "close", "captured closing | close | |"},
    {"captured", "touch down", "captured | | |"},
    {"captured", "touch drag", "captured | by 2,-1 | |"},
    {"captured, left held", "press left", "captured held L | down L | |"},
    {"captured, left held", "press middle", "released held L | | release | [Mouse]"},
    {"captured, left held", "release left", "captured | up L | |"},
    {"captured, left held", "motion", "captured held L | by 1,-2 | |"},
    {"captured, left held", "Esc", "captured held L | esc 0 | |"},
    {"captured, left held", "right Shift+Esc", "captured held L | esc 1 | | [Esc]"},
    {"captured, left held", "P", "captured P held L | pause | clock taken | [Pause held]"},
    {"captured, left held", "F1", "captured card held L | pause | clock card taken | [-Hint]"},
    {"captured, left held", "M", "captured held L muted | | sound taken | [Sound]"},
    {"captured, left held", "Page Up", "captured held L speed 125 | speed 125 | taken | [Speed]"},
    {"captured, left held", "Ctrl+F10", "released held L | | release taken | [Mouse]"},
    {"captured, left held", "Alt+Enter", "captured held L | | fullscreen taken |"},
    {"captured, left held", "focus lost", "released | up L | release | [Mouse]"},
    {"captured, left held", "minimised",
     "released away | up L pause | release clock | [Mouse] [Pause held]"},
    {"captured, left held", "capture granted", "captured held L | | |"},
    {"captured, left held", "capture lost", "released held L | | | [Mouse]"},
    {"captured, left held", "close", "captured held L closing | close | |"},
    {"captured, left held", "touch down", "captured held L | | |"},
    {"captured, left held", "touch drag", "captured held L | by 2,-1 | |"},
    {"released, left held", "press left", "released held L | | capture |"},
    {"released, left held", "press middle", "released held L | | capture |"},
    {"released, left held", "release left", "released | up L | |"},
    {"released, left held", "motion", "released held L | | |"},
    {"released, left held", "Esc", "released held L | esc 0 | |"},
    {"released, left held", "right Shift+Esc", "released held L | esc 1 | | [Esc]"},
    {"released, left held", "P", "released P held L | pause | clock taken | [Pause held]"},
    {"released, left held", "F1", "released card held L | pause | clock card taken | [-Hint]"},
    {"released, left held", "M", "released held L muted | | sound taken | [Sound]"},
    {"released, left held", "Page Up", "released held L speed 125 | speed 125 | taken | [Speed]"},
    {"released, left held", "Ctrl+F10", "released held L | | taken |"},
    {"released, left held", "Alt+Enter", "released held L | | fullscreen taken |"},
    {"released, left held", "focus lost", "released | up L | |"},
    {"released, left held", "minimised", "released away | up L pause | clock | [Pause held]"},
    {"released, left held", "capture granted", "captured held L | | | [Mouse]"},
    {"released, left held", "capture lost", "released held L | | |"},
    {"released, left held", "close", "released held L closing | close | |"},
    {"released, left held", "touch down", "released held L | | |"},
    {"released, left held", "touch drag", "released held L | by 2,-1 | |"},
    {"paused, left held", "press left", "captured P held L | | |"},
    {"paused, left held", "press middle", "released P held L | | release | [Mouse]"},
    {"paused, left held", "release left", "captured P | up L | |"},
    {"paused, left held", "motion", "captured P held L | | |"},
    {"paused, left held", "Esc", "captured P held L | esc 0 | |"},
    {"paused, left held", "right Shift+Esc", "captured P held L | esc 1 | | [Esc]"},
    {"paused, left held", "P", "captured held L | resume | clock taken | [Pause]"},
    {"paused, left held", "F1", "captured P card held L | | card taken | [-Hint]"},
    {"paused, left held", "M", "captured P held L muted | | sound taken | [Sound]"},
    {"paused, left held", "Page Up", "captured P held L speed 125 | speed 125 | taken | [Speed]"},
    {"paused, left held", "Ctrl+F10", "released P held L | | release taken | [Mouse]"},
    {"paused, left held", "Alt+Enter", "captured P held L | | fullscreen taken |"},
    {"paused, left held", "focus lost", "released P | up L | release | [Mouse]"},
    {"paused, left held", "minimised", "released P | up L | release | [Mouse]"},
    {"paused, left held", "capture granted", "captured P held L | | |"},
    {"paused, left held", "capture lost", "released P held L | | | [Mouse]"},
    {"paused, left held", "close", "captured held L closing | close | clock |"},
    {"paused, left held", "touch down", "captured P held L | | |"},
    {"paused, left held", "touch drag", "captured P held L | | |"},
    {"paused, released", "press left", "released P | | capture |"},
    {"paused, released", "press middle", "released P | | capture |"},
    {"paused, released", "release left", "released P | | |"},
    {"paused, released", "motion", "released P | | |"},
    {"paused, released", "Esc", "released P | esc 0 | |"},
    {"paused, released", "right Shift+Esc", "released P | esc 1 | | [Esc]"},
    {"paused, released", "P", "released | resume | clock taken | [Pause]"},
    {"paused, released", "F1", "released P card | | card taken | [-Hint]"},
    {"paused, released", "M", "released P muted | | sound taken | [Sound]"},
    {"paused, released", "Page Up", "released P speed 125 | speed 125 | taken | [Speed]"},
    {"paused, released", "Ctrl+F10", "released P | | taken |"},
    {"paused, released", "Alt+Enter", "released P | | fullscreen taken |"},
    {"paused, released", "focus lost", "released P | | |"},
    {"paused, released", "minimised", "released P | | |"},
    {"paused, released", "capture granted", "captured P | | | [Mouse]"},
    {"paused, released", "capture lost", "released P | | |"},
    {"paused, released", "close", "released closing | close | clock |"},
    {"paused, released", "touch down", "released P | | |"},
    {"paused, released", "touch drag", "released P | | |"},
    {"away", "press left", "released | resume | clock | [Pause]"},
    {"away", "press middle", "released | resume | clock | [Pause]"},
    {"away", "release left", "released away | | |"},
    {"away", "motion", "released away | | |"},
    {"away", "Esc", "released | resume | clock taken | [Pause]"},
    {"away", "right Shift+Esc", "released | resume | clock taken | [Pause]"},
    {"away", "P", "released | resume | clock taken | [Pause]"},
    {"away", "F1", "released | resume | clock taken | [Pause]"},
    {"away", "M", "released | resume | clock taken | [Pause]"},
    {"away", "Page Up", "released | resume | clock taken | [Pause]"},
    {"away", "Ctrl+F10", "released | resume | clock taken | [Pause]"},
    {"away", "Alt+Enter", "released | resume | clock taken | [Pause]"},
    {"away", "focus lost", "released away | | |"},
    {"away", "minimised", "released away | | |"},
    {"away", "capture granted", "captured away | | | [Mouse]"},
    {"away", "capture lost", "released away | | |"},
    {"away", "close", "released closing | close | clock |"},
    {"away", "touch down", "released | resume | clock | [Pause]"},
    {"away", "touch drag", "released away | | |"},
    {"card", "press left", "captured | resume | clock card |"},
    {"card", "press middle", "captured | resume | clock card |"},
    {"card", "release left", "captured card | | |"},
    {"card", "motion", "captured card | | |"},
    {"card", "Esc", "captured | resume | clock card taken |"},
    {"card", "right Shift+Esc", "captured | resume | clock card taken |"},
    {"card", "P", "captured P card | | taken | [Pause held]"},
    {"card", "F1", "captured | resume | clock card taken |"},
    {"card", "M", "captured card muted | | sound taken | [Sound]"},
    {"card", "Page Up", "captured card speed 125 | speed 125 | taken | [Speed]"},
    {"card", "Ctrl+F10", "released card | | release taken | [Mouse]"},
    {"card", "Alt+Enter", "captured card | | fullscreen taken |"},
    {"card", "focus lost", "released card | | release | [Mouse]"},
    {"card", "minimised", "released away card | | release | [Mouse] [Pause held]"},
    {"card", "capture granted", "captured card | | |"},
    {"card", "capture lost", "released card | | | [Mouse]"},
    {"card", "close", "captured closing | close | clock card |"},
    {"card", "touch down", "captured | resume | clock card |"},
    {"card", "touch drag", "captured card | | |"},
    {"replaying", "press left", "following | | |"},
    {"replaying", "press middle", "following | | |"},
    {"replaying", "release left", "following | | |"},
    {"replaying", "motion", "following | | |"},
    {"replaying", "Esc", "following | esc 0 | |"},
    {"replaying", "right Shift+Esc", "following | esc 1 | | [Esc]"},
    {"replaying", "P", "following P | pause | clock taken | [Pause held]"},
    {"replaying", "F1", "following card | pause | clock card taken | [-Hint]"},
    {"replaying", "M", "following muted | | sound taken | [Sound]"},
    {"replaying", "Page Up", "following speed 125 | speed 125 | taken | [Speed]"},
    {"replaying", "Ctrl+F10", "following | | taken |"},
    {"replaying", "Alt+Enter", "following | | fullscreen taken |"},
    {"replaying", "focus lost", "following | | |"},
    {"replaying", "minimised", "following away | pause | clock | [Pause held]"},
    {"replaying", "capture granted", "captured | | | [Mouse]"},
    {"replaying", "capture lost", "following | | |"},
    {"replaying", "close", "following closing | close | |"},
    {"replaying", "touch down", "following | | |"},
    {"replaying", "touch drag", "following | | |"},
    {"ended", "press left", "following ended | | |"},
    {"ended", "press middle", "following ended | | |"},
    {"ended", "release left", "following ended | | |"},
    {"ended", "motion", "following ended | | |"},
    {"ended", "Esc", "following ended | | |"},
    {"ended", "right Shift+Esc", "following ended | | |"},
    {"ended", "P", "following ended | | taken |"},
    {"ended", "F1", "following card ended | | card taken | [-Hint]"},
    {"ended", "M", "following ended muted | | sound taken | [Sound]"},
    {"ended", "Page Up", "following ended | | taken |"},
    {"ended", "Ctrl+F10", "following ended | | taken |"},
    {"ended", "Alt+Enter", "following ended | | fullscreen taken |"},
    {"ended", "focus lost", "following ended | | |"},
    {"ended", "minimised", "following ended | | |"},
    {"ended", "capture granted", "captured ended | | | [Mouse]"},
    {"ended", "capture lost", "following ended | | |"},
    {"ended", "close", "following ended closing | | |"},
    {"ended", "touch down", "following ended | | |"},
    {"ended", "touch drag", "following ended | | |"},
};

TEST(PlayerRulesTest, EveryStateAgainstEveryEvent) {
  std::map<std::pair<std::string, std::string>, std::string> table;
  for (const Row& r : kTable) table[{r.state, r.event}] = r.after;
  for (const auto& [stateName, state] : kStates) {
    for (const auto& [eventName, event] : kEvents) {
      const std::string after = Short(Next(state, event));
      const auto row = table.find({stateName, eventName});
      if (row == table.end()) {
        ADD_FAILURE() << "no row for {\"" << stateName << "\", \"" << eventName << "\", \"" << after
                      << "\"},";
        continue;
      }
      EXPECT_EQ(after, row->second) << stateName << " + " << eventName;
    }
  }
}

// ---- The rules people argue about, in both hosts
// ---------------------------------------------------

/// Plays `events` from a running program's start in `host`; the machine's input of them all.
struct Played {
  PlayerState state;
  std::vector<std::string> input;
  std::vector<PlayerStep> steps;
};
Played Play(HostKind host, std::initializer_list<PlayerEvent> events) {
  Played p{Running(host), {}, {}};
  for (const PlayerEvent& e : events) {
    PlayerStep step = Next(p.state, e);
    p.state = step.state;
    for (const InputEvent& i : step.input) p.input.push_back(Input(i));
    p.steps.push_back(std::move(step));
  }
  return p;
}

using Inputs = std::vector<std::string>;
constexpr HostKind kHosts[] = {HostKind::Window, HostKind::Page};

TEST(PlayerRulesTest, AButtonHeldThroughAPauseGoesUpAtItsOwnRelease) {
  for (const HostKind host : kHosts) {
    const Played p = Play(host, {Press(button::kLeft), Plain(Kind::CaptureGranted), KeyDown(Key::P),
                                 KeyDown(Key::P), Release(button::kLeft)});
    EXPECT_EQ(p.input, (Inputs{"to 10,20", "down L", "pause", "resume", "up L"}));
    EXPECT_EQ(p.state.held, 0);
    // Released while paused, it goes up then, and the resume finds it up.
    const Played q = Play(
        host, {Press(button::kLeft), KeyDown(Key::P), Release(button::kLeft), KeyDown(Key::P)});
    EXPECT_EQ(q.input, (Inputs{"to 10,20", "down L", "pause", "up L", "resume"}));
  }
}

TEST(PlayerRulesTest, AButtonHeldThroughAReleaseOfTheMouseGoesUpAtItsOwnRelease) {
  // The middle click (both), Ctrl+F10 (the window), Esc (the page), the system's end of a capture
  // (the page's lock): the host still sees the button, so its release is the game's.
  const std::pair<HostKind, PlayerEvent> releases[] = {
      {HostKind::Window, Press(button::kMiddle)},        {HostKind::Page, Press(button::kMiddle)},
      {HostKind::Window, KeyDown(Key::F10, mod::kCtrl)}, {HostKind::Page, KeyDown(Key::Esc)},
      {HostKind::Page, Plain(Kind::CaptureLost)},
  };
  for (const auto& [host, release] : releases) {
    const Played p = Play(
        host, {Press(button::kLeft), Plain(Kind::CaptureGranted), release, Release(button::kLeft)});
    EXPECT_EQ(p.state.mouse, MouseMode::Released);
    EXPECT_EQ(p.input, (Inputs{"to 10,20", "down L", "up L"})) << static_cast<int>(host);
  }
  // A host that lost the focus or was hidden can no longer see it: it goes up then, and the
  // release that comes back later is nobody's.
  for (const HostKind host : kHosts) {
    for (const Kind away : {Kind::FocusLost, Kind::Hidden}) {
      const Played p = Play(host, {Press(button::kLeft), Plain(Kind::CaptureGranted), Plain(away),
                                   Release(button::kLeft)});
      EXPECT_EQ(p.input.at(2), "up L");
      EXPECT_EQ(std::count(p.input.begin(), p.input.end(), "up L"), 1);
    }
  }
}

TEST(PlayerRulesTest, AClickWhilePausedAndReleasedTakesTheMouseBackAlone) {
  for (const HostKind host : kHosts) {
    for (const int bit : {button::kLeft, button::kRight, button::kMiddle}) {
      const Played p =
          Play(host, {Press(button::kLeft), Plain(Kind::CaptureGranted), Release(button::kLeft),
                      Press(button::kMiddle), KeyDown(Key::P), Press(bit), Release(bit)});
      EXPECT_TRUE(p.steps.at(5).tasks.capture);
      EXPECT_TRUE(p.steps.at(5).input.empty());
      EXPECT_TRUE(p.steps.at(6).input.empty());
      EXPECT_EQ(p.state.pause, PauseCause::Key);
    }
  }
}

TEST(PlayerRulesTest, AMiddleClickTakesAReleasedMouseBack) {
  for (const HostKind host : kHosts) {
    const Played p =
        Play(host, {Press(button::kLeft), Plain(Kind::CaptureGranted), Release(button::kLeft),
                    Press(button::kMiddle), Release(button::kMiddle), Press(button::kMiddle)});
    EXPECT_TRUE(p.steps.at(5).tasks.capture);
    EXPECT_EQ(p.input, (Inputs{"to 10,20", "down L", "up L"}));
    EXPECT_EQ(Next(p.state, Plain(Kind::CaptureGranted)).state.mouse, MouseMode::Captured);
  }
}

TEST(PlayerRulesTest, EachShiftKeepsItsOwnBit) {
  struct {
    HostKind host;
    std::vector<PlayerEvent> before;
    std::uint16_t mods;
    std::uint8_t shiftState;
  } cases[] = {
      {HostKind::Window, {}, mod::kRightShift, shift::kRightShift},
      {HostKind::Window, {}, mod::kLeftShift, shift::kLeftShift},
      {HostKind::Window,
       {},
       mod::kLeftShift | mod::kRightShift,
       shift::kLeftShift | shift::kRightShift},
      // A browser tells only that a Shift is held: the Shift keys' own presses tell which.
      {HostKind::Page, {KeyDown(Key::RightShift, mod::kShift)}, mod::kShift, shift::kRightShift},
      {HostKind::Page, {KeyDown(Key::LeftShift, mod::kShift)}, mod::kShift, shift::kLeftShift},
      {HostKind::Page,
       {KeyDown(Key::LeftShift, mod::kShift), KeyDown(Key::RightShift, mod::kShift)},
       mod::kShift,
       shift::kLeftShift | shift::kRightShift},
      {HostKind::Page,
       {KeyDown(Key::LeftShift, mod::kShift), KeyDown(Key::RightShift, mod::kShift),
        KeyUp(Key::LeftShift, mod::kShift)},
       mod::kShift,
       shift::kRightShift},
      {HostKind::Page, {}, mod::kShift, shift::kLeftShift},
      {HostKind::Page,
       {KeyDown(Key::RightShift, mod::kShift), Plain(Kind::FocusLost)},
       mod::kShift,
       shift::kLeftShift},
      {HostKind::Page, {KeyDown(Key::RightShift, mod::kShift)}, 0, 0},
      {HostKind::Window,
       {},
       mod::kCtrl | mod::kAlt | mod::kNumLock | mod::kCapsLock,
       shift::kCtrl | shift::kAlt | shift::kNumLock | shift::kCapsLock},
      {HostKind::Window, {}, mod::kScrollLock | mod::kMeta, shift::kScrollLock},
  };
  for (const auto& c : cases) {
    PlayerState s = Running(c.host);
    for (const PlayerEvent& e : c.before) s = Next(s, e).state;
    const PlayerStep step = Next(s, KeyDown(Key::Esc, c.mods));
    ASSERT_EQ(step.input.size(), 1u);
    EXPECT_EQ(step.input[0].a, c.shiftState) << c.mods;
  }
}

TEST(PlayerRulesTest, F1AndQuestionMarkBothOpenAndCloseTheCard) {
  for (const HostKind host : kHosts) {
    for (const Key open : {Key::F1, Key::Question}) {
      for (const Key close : {Key::F1, Key::Question}) {
        const Played p = Play(host, {KeyDown(open), KeyDown(close)});
        EXPECT_TRUE(p.steps[0].state.card);
        EXPECT_FALSE(p.state.card);
        EXPECT_EQ(p.input, (Inputs{"pause", "resume"}));
      }
    }
    // ? with Ctrl, Alt or Meta is some other program's key.
    for (const std::uint16_t m : {mod::kCtrl, mod::kAlt, mod::kMeta}) {
      EXPECT_FALSE(Play(host, {KeyDown(Key::Question, m)}).state.card);
    }
    EXPECT_TRUE(Play(host, {KeyDown(Key::Question, mod::kShift)}).state.card);
  }
}

TEST(PlayerRulesTest, TheKeyThatResumesAfterMinimisingDoesNothingElse) {
  for (const HostKind host : kHosts) {
    const Key fullscreen = host == HostKind::Window ? Key::Enter : Key::F;
    const std::uint16_t chord = host == HostKind::Window ? mod::kAlt : mod::kShift;
    // Alt (Shift) goes down first and resumes; the key pressed while it is held does nothing.
    const Played p =
        Play(host, {Plain(Kind::Hidden), Plain(Kind::Shown), KeyDown(Key::Other, chord),
                    KeyDown(fullscreen, chord), KeyUp(fullscreen, chord), KeyUp(Key::Other)});
    EXPECT_EQ(p.input, (Inputs{"pause", "resume"}));
    for (const PlayerStep& step : p.steps) EXPECT_FALSE(step.tasks.toggleFullscreen);
    // Once it has been let go, the same chord is the player's again.
    EXPECT_TRUE(Next(p.state, KeyDown(fullscreen, chord)).tasks.toggleFullscreen);
    // Esc held down: its repeats after the press that resumed are not the game's, the next press
    // is.
    const Played esc = Play(host, {Plain(Kind::Hidden),
                                   KeyDown(Key::Esc),
                                   {.kind = Kind::Key, .key = Key::Esc, .repeat = true},
                                   KeyUp(Key::Esc),
                                   KeyDown(Key::Esc)});
    EXPECT_EQ(esc.input, (Inputs{"pause", "resume", "esc 0"}));
  }
}

TEST(PlayerRulesTest, ThePagesEscReleasesACaptureAndTheEscThatEndedOneIsNotTheGames) {
  PlayerState s = Running(HostKind::Page);
  s.mouse = MouseMode::Captured;
  const PlayerStep first = Next(s, KeyDown(Key::Esc));
  EXPECT_TRUE(first.tasks.release);
  EXPECT_TRUE(first.input.empty());
  EXPECT_EQ(Next(first.state, KeyDown(Key::Esc)).input.size(), 1u);
  // The browser's own Esc ends the lock and may come after it: not the game's within 250 ms.
  const PlayerStep lost = Next(s, {.kind = Kind::CaptureLost, .ms = 1000});
  EXPECT_TRUE(Next(lost.state, {.kind = Kind::Key, .key = Key::Esc, .ms = 1200}).input.empty());
  EXPECT_EQ(Next(lost.state, {.kind = Kind::Key, .key = Key::Esc, .ms = 1300}).input.size(), 1u);
}

TEST(PlayerRulesTest, LeavingFullscreenLeavesTheMouseAsItWas) {
  PlayerState s = Running(HostKind::Page);
  s.mouse = MouseMode::Captured;
  const PlayerStep asked = Next(s, KeyDown(Key::F));
  EXPECT_TRUE(asked.tasks.toggleFullscreen);
  PlayerState full = Next(asked.state, {.kind = Kind::FullscreenChanged, .value = 1}).state;
  // Leaving by the browser's Esc ends the lock too: taken back.
  full = Next(full, KeyDown(Key::F)).state;
  const PlayerState lost = Next(full, {.kind = Kind::CaptureLost, .ms = 50}).state;
  EXPECT_TRUE(Next(lost, {.kind = Kind::FullscreenChanged, .value = 0, .ms = 100}).tasks.capture);
  // A browser tells of the two ends in either order: the capture's end just after fullscreen's
  // is taken back too, without a word of the release, and the Esc that made them is nobody's.
  // Long after, the end is the player's or the system's own.
  for (const PlayerState& before : {full, Next(full, KeyDown(Key::F)).state}) {
    const PlayerState left =
        Next(before, {.kind = Kind::FullscreenChanged, .value = 0, .ms = 1000}).state;
    const PlayerStep soon = Next(left, {.kind = Kind::CaptureLost, .ms = 1000 + 249});
    EXPECT_TRUE(soon.tasks.capture);
    EXPECT_TRUE(soon.notices.empty());
    EXPECT_TRUE(Next(soon.state, {.kind = Kind::Key, .key = Key::Esc, .ms = 1300}).input.empty());
    const PlayerStep late = Next(left, {.kind = Kind::CaptureLost, .ms = 1000 + 250});
    EXPECT_FALSE(late.tasks.capture);
    EXPECT_EQ(late.state.mouse, MouseMode::Released);
    // Taken back once: a second end of the capture, once granted again, is the player's.
    const PlayerState again = Next(soon.state, Plain(Kind::CaptureGranted)).state;
    EXPECT_FALSE(Next(again, {.kind = Kind::CaptureLost, .ms = 1260}).tasks.capture);
  }
  // Released by the player before leaving: it stays released.
  PlayerState released = Next(full, Press(button::kMiddle)).state;
  released = Next(released, KeyDown(Key::F)).state;
  EXPECT_FALSE(
      Next(released, {.kind = Kind::FullscreenChanged, .value = 0, .ms = 5000}).tasks.capture);
}

TEST(PlayerRulesTest, RelativeMotionCarriesWhatIsNotYetAWholePixel) {
  PlayerState s = Running();
  s.mouse = MouseMode::Captured;
  const Played p = [&] {
    Played played{s, {}, {}};
    for (const double d : {0.5, 0.25, 0.25, -1.5, -0.75, -0.25}) {
      const PlayerStep step = Next(played.state, {.kind = Kind::Motion, .dx = d, .dy = -d});
      played.state = step.state;
      for (const InputEvent& i : step.input) played.input.push_back(Input(i));
    }
    return played;
  }();
  EXPECT_EQ(p.input, (Inputs{"by 1,-1", "by -1,1", "by -1,1"}));
  // The followed mouse is the point under the pointer, clamped to the screen, and only while
  // the host has the focus and the pointer is over the picture.
  const PlayerState f = Running();
  EXPECT_EQ(Input(Next(f, {.kind = Kind::Motion, .x = 700, .y = -3}).input.at(0)), "to 639,0");
  EXPECT_TRUE(Next(f, {.kind = Kind::Motion, .over = false, .x = 5, .y = 5}).input.empty());
  EXPECT_TRUE(
      Next(Next(f, Plain(Kind::FocusLost)).state, {.kind = Kind::Motion, .x = 5}).input.empty());
}

TEST(PlayerRulesTest, AProgramBeginsAndEnds) {
  PlayerState s = hosts::realtime::StartingState(HostKind::Page, true);
  s.card = true;  // the page's first visit
  const PlayerStep begun = Next(s, {.kind = Kind::Begin, .value = 150});
  EXPECT_EQ(begun.input.size(), 2u);
  EXPECT_EQ(Input(begun.input[0]), "speed 150");
  EXPECT_EQ(Input(begun.input[1]), "pause");
  EXPECT_TRUE(begun.state.muted);
  PlayerState running = Next(begun.state, KeyDown(Key::F1)).state;
  running = Next(running, Press(button::kLeft)).state;
  running = Next(running, Plain(Kind::CaptureGranted)).state;
  const PlayerStep ended = Next(running, Plain(Kind::End));
  EXPECT_TRUE(ended.input.empty());
  EXPECT_TRUE(ended.tasks.release);
  EXPECT_EQ(ended.state.held, 0);
  // A replay takes no mouse; the next program begins with the mouse followed again.
  const PlayerStep replay = Next(ended.state, {.kind = Kind::Begin, .replay = true});
  EXPECT_EQ(replay.state.mouse, MouseMode::Following);
  EXPECT_TRUE(Next(replay.state, Press(button::kLeft)).input.empty());
}

TEST(PlayerRulesTest, TouchControlsHoldTheirButtonsAndDragsMoveTheMouse) {
  PlayerState s = Next(Running(HostKind::Page), Plain(Kind::TouchSeen)).state;
  const Played p = [&] {
    Played played{s, {}, {}};
    for (const PlayerEvent& e : std::initializer_list<PlayerEvent>{
             {.kind = Kind::TouchButton, .button = button::kLeft},
             {.kind = Kind::TouchButton, .button = button::kLeft},
             {.kind = Kind::TouchDrag, .dx = 2.5, .dy = 1},
             KeyDown(Key::P),
             {.kind = Kind::TouchDrag, .dx = 9},
             {.kind = Kind::TouchButton, .button = button::kLeft, .down = false},
             KeyDown(Key::P),
         }) {
      const PlayerStep step = Next(played.state, e);
      played.state = step.state;
      for (const InputEvent& i : step.input) played.input.push_back(Input(i));
    }
    return played;
  }();
  EXPECT_EQ(p.input, (Inputs{"down L", "by 2,1", "pause", "up L", "resume"}));
  EXPECT_EQ(Next(p.state, KeyDown(Key::P)).notices.at(0).text, "Paused: PAUSE resumes");
}

TEST(PlayerRulesTest, TheTouchThatEndsAPauseOrClosesTheCardSteersNothing) {
  PlayerState away = Running(HostKind::Page);
  away.pause = PauseCause::Away;
  PlayerState card = Running(HostKind::Page);
  card.card = true;
  const PlayerEvent drag{.kind = Kind::TouchDrag, .dx = 3, .dy = 1};
  for (const PlayerState& start : {away, card}) {
    const Played p = [&] {
      Played played{start, {}, {}};
      for (const PlayerEvent& e :
           {Plain(Kind::TouchDown), drag, drag, Plain(Kind::TouchDown), drag}) {
        const PlayerStep step = Next(played.state, e);
        played.state = step.state;
        for (const InputEvent& i : step.input) played.input.push_back(Input(i));
      }
      return played;
    }();
    // The next touch steers.
    EXPECT_EQ(p.input, (Inputs{"resume", "by 3,1"}));
  }
}

TEST(PlayerRulesTest, TheTouchBarShowsWhatIsHeld) {
  using hosts::realtime::TouchLights;
  using hosts::realtime::TouchLit;
  PlayerState s = Running(HostKind::Page);
  EXPECT_EQ(TouchLit(s), TouchLights{});
  s.held = button::kLeft;
  EXPECT_EQ(TouchLit(s), TouchLights{.fire = true});
  s.held = button::kRight | button::kMiddle;
  EXPECT_EQ(TouchLit(s), TouchLights{.choose = true});
  s.held = 0;
  // PAUSE is lit while a pause it ends holds the game: its own or P's, or the page's hidden;
  // not the card's, which a touch on the card closes.
  for (const PauseCause cause : {PauseCause::Key, PauseCause::Away}) {
    s.pause = cause;
    EXPECT_EQ(TouchLit(s), TouchLights{.pause = true});
  }
  s.pause = PauseCause::None;
  s.card = true;
  s.muted = true;
  EXPECT_EQ(TouchLit(s), TouchLights{.sound = true});
  s.running = false;
  s.pause = PauseCause::Key;
  EXPECT_EQ(TouchLit(s), TouchLights{.sound = true});
}

TEST(PlayerRulesTest, AHotkeyIsTakenFromThePlatformItsRepeatsToo) {
  const PlayerEvent repeat{.kind = Kind::Key, .key = Key::F1, .repeat = true};
  struct {
    HostKind host;
    PlayerEvent key;
    bool taken;
  } cases[] = {
      {HostKind::Page, KeyDown(Key::F1), true},  // the browser's help otherwise
      {HostKind::Page, repeat, true},
      {HostKind::Page, KeyDown(Key::Question, mod::kShift), true},
      {HostKind::Page, KeyDown(Key::Question, mod::kCtrl), false},
      {HostKind::Page, KeyDown(Key::P), true},
      {HostKind::Page, KeyDown(Key::P, mod::kCtrl), false},  // the browser's print
      {HostKind::Page, KeyDown(Key::M, mod::kShift), true},
      {HostKind::Page, KeyDown(Key::F), true},
      {HostKind::Page, KeyDown(Key::PageDown), true},         // the browser's scrolling otherwise
      {HostKind::Page, KeyDown(Key::F5, mod::kCtrl), false},  // the browser's reload
      {HostKind::Page, KeyDown(Key::F10, mod::kCtrl), false},
      {HostKind::Page, KeyDown(Key::Enter, mod::kAlt), false},
      {HostKind::Page, KeyDown(Key::Esc), false},  // the game's, or the browser's
      {HostKind::Page, KeyDown(Key::Other), false},
      {HostKind::Page, KeyUp(Key::P), false},
      {HostKind::Window, KeyDown(Key::F), false},
      {HostKind::Window, KeyDown(Key::Enter, mod::kAlt), true},
      {HostKind::Window, KeyDown(Key::F10, mod::kCtrl), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Next(Running(c.host), c.key).tasks.taken, c.taken)
        << static_cast<int>(c.host) << " key " << static_cast<int>(c.key.key);
  }
  // The card's Esc, and any key that ends a pause away, are the rules' too.
  for (const HostKind host : kHosts) {
    PlayerState card = Running(host);
    card.card = true;
    EXPECT_TRUE(Next(card, KeyDown(Key::Esc)).tasks.taken);
    PlayerState away = Running(host);
    away.pause = PauseCause::Away;
    EXPECT_TRUE(Next(away, KeyDown(Key::Other)).tasks.taken);
  }
}

TEST(PlayerRulesTest, TheNoticesSayWhatHappenedInEachHostsKeys) {
  struct {
    HostKind host;
    PlayerEvent event;
    const char* said;
  } cases[] = {
      {HostKind::Window, Plain(Kind::CaptureGranted),
       "Ctrl+F10 or a middle click releases the mouse"},
      {HostKind::Page, Plain(Kind::CaptureGranted), "Esc or a middle click releases the mouse"},
      {HostKind::Window, Plain(Kind::Hidden), "Paused while minimised: a click or a key resumes"},
      {HostKind::Page, Plain(Kind::Hidden),
       "Paused while the page was hidden: a click or a key resumes"},
      {HostKind::Window, Plain(Kind::TitleMenu), "F1: how to fly"},
      {HostKind::Page, Plain(Kind::TitleMenu), "F1 or ?: how to fly"},
      {HostKind::Window, KeyDown(Key::Esc, mod::kNumLock), "Esc is ignored while Num Lock is on"},
      {HostKind::Window,
       {.kind = Kind::FullscreenRefused, .why = "no mode"},
       "Fullscreen refused: no mode"},
      {HostKind::Window, Plain(Kind::FullscreenRefused),
       "The window system did not grant fullscreen"},
      {HostKind::Page, Plain(Kind::FullscreenRefused), "The browser did not grant fullscreen"},
      {HostKind::Window,
       {.kind = Kind::ScaleShown, .value = 10, .shown = 3},
       "Scale 10 does not fit: the picture is at scale 3, the largest the window holds"},
      {HostKind::Window,
       {.kind = Kind::ScaleShown, .value = 2, .shown = 0},
       "Scale 2 does not fit: the picture fits the window instead"},
  };
  for (const auto& c : cases) {
    const PlayerStep step = Next(Running(c.host), c.event);
    ASSERT_FALSE(step.notices.empty()) << c.said;
    EXPECT_EQ(step.notices.back().text, c.said);
  }
  // Said once only, or not at all: the hint once the card has been seen, a scale that fits.
  PlayerState seen = Running();
  seen.cardSeen = true;
  EXPECT_TRUE(Next(seen, Plain(Kind::TitleMenu)).notices.empty());
  EXPECT_TRUE(Next(seen, {.kind = Kind::ScaleShown, .value = 2, .shown = 2}).notices.empty());
  EXPECT_TRUE(Next(seen, {.kind = Kind::ScaleShown, .value = 0, .shown = 0}).notices.empty());
}

TEST(PlayerRulesTest, TheStatusLineSaysTheStateInEachHostsWords) {
  using Words = std::vector<std::string>;
  PlayerState w = Running();
  w.replaying = true;
  w.speed = 150;
  w.pause = PauseCause::Away;
  w.muted = true;
  EXPECT_EQ(hosts::realtime::Status(w).words,
            (Words{"replay", "speed 150%", "paused (a click or a key resumes)", "muted (M)"}));
  w = Running();
  w.mouse = MouseMode::Captured;
  w.card = true;
  w.pause = PauseCause::Key;
  EXPECT_EQ(hosts::realtime::Status(w).words,
            (Words{"how to fly (F1 closes it)", "paused (P resumes)",
                   "Ctrl+F10 or middle click releases the mouse"}));
  EXPECT_EQ(hosts::realtime::Status(w).hostWordsAt, 3u);

  PlayerState p = Running(HostKind::Page);
  p.muted = true;
  const auto page = hosts::realtime::Status(p);
  EXPECT_EQ(page.words,
            (Words{"speed 100%", "muted (M)", "a click captures the mouse",
                   "F1 or ? how to fly · P pause · M mute · PgUp/PgDn speed · F fullscreen"}));
  EXPECT_EQ(page.hostWordsAt, 2u);  // the sound device's words come after the mute
  p.touch = true;
  p.pause = PauseCause::Key;
  EXPECT_EQ(hosts::realtime::Status(p).words,
            (Words{"speed 100%", "paused (PAUSE resumes)", "sound off (SOUND)",
                   "drag on the picture to steer · FIRE fires · TAKE OFF and CHOOSE"}));
}

}  // namespace
