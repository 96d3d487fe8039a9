// The player's rules as a table: every state a player can be in against every event of their
// devices, each with the state after it, the machine's input, the host's tasks and the notices;
// then the rules people argue about as named cases (a button held through a pause and through a
// release of the mouse, a click while paused and released, the middle click, each Shift, F1 and
// ?, the key that resumes after minimising), the same in the window and the page; the controller
// and the keys for the mouse (the stick's and the D-pad's motion by the wall time, its buttons,
// Back held for Esc, a button held by two hands at once, a controller pulled out); and the
// words.
#include "hosts/realtime/player_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/flow/game.h"
#include "hosts/realtime/logbook_screen.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"

namespace {

using hosts::realtime::HostKind;
using hosts::realtime::InputEvent;
using hosts::realtime::Key;
using hosts::realtime::MouseMode;
using hosts::realtime::Next;
using hosts::realtime::PauseCause;
using hosts::realtime::Place;
using hosts::realtime::PlayerEvent;
using hosts::realtime::PlayerState;
using hosts::realtime::PlayerStep;
namespace mod = hosts::realtime::mod;
namespace pad = hosts::realtime::pad;
namespace button = platform::button;
namespace shift = platform::shift;
using Kind = PlayerEvent::Kind;

// ---- Words for states and answers
// ----------------------------------------------------------------

std::string Bits(int bits) {
  // The letters come out in the fixed order L, R, M whichever button went down first, so the table
  // needs one spelling for a pair: Enter pressed while the mouse holds the left button reads "held
  // LR". Zero gives an empty string.
  std::string s;
  if (bits & button::kLeft) s += "L";
  if (bits & button::kRight) s += "R";
  if (bits & button::kMiddle) s += "M";
  return s;
}

/// The state in short: the mouse (following, captured, released), the pause (P, away), the card,
/// the held buttons, a program not running.
std::string Short(const PlayerState& s) {
  // The table compares whole strings, so the order of the words built here is part of each
  // expectation: the mouse, the pause, the card, the buttons, then the rest. A state with the
  // mouse captured, paused by P, the card open and the left button down reads "captured P card
  // held L". The mouse's word is there for each state; the others appear when they differ from the
  // ordinary.
  std::string out = s.mouse == MouseMode::Following  ? "following"
                    : s.mouse == MouseMode::Captured ? "captured"
                                                     : "released";
  // A cause of None adds no word, and so "captured card" says that the card alone holds the game.
  // The card is kept apart from the cause: P pressed on the open card gives "captured P card",
  // with both reasons at once, and one of them can end while the other goes on.
  if (s.pause == PauseCause::Key) out += " P";
  if (s.pause == PauseCause::Away) out += " away";
  if (s.card) out += " card";
  // This is the buttons held by any hand together; which hand holds them (the mouse, a key, the
  // controller) is not in the text. Where that matters, the later tests find it by the order of
  // the releases.
  if (s.held != 0) out += " held " + Bits(s.held);
  if (!s.running) out += " ended";
  // Two different things have nearly the same word. "closing" is the flag left by the host's
  // request to close, "closing-screen" further down is the place the player is at, and a close
  // asked for at that screen gives both: "following ended closing closing-screen".
  if (s.closing) out += " closing";
  if (s.muted) out += " muted";
  // The ordinary speed of 100 is left out, which keeps most rows short. One Page Up from there is
  // "speed 125", in the state as well as in the machine's input.
  if (s.speed != 100) out += " speed " + std::to_string(s.speed);
  if (s.place == Place::Title) out += " title";
  if (s.place == Place::Closing) out += " closing-screen";
  // The choice is written while the logbook is open and not otherwise, so a row of the table where
  // Enter closes the logbook cannot show that the choice is kept. The replay test below checks
  // that on the field itself.
  if (s.logbook) out += " logbook " + std::to_string(s.logbookChoice);
  if (s.backToLogbook) out += " back";
  return out;
}

// The switch has no default, which lets a compiler that warns about unhandled enumerators point
// here when a kind of input is added. Buttons are decoded from the event's first number, the
// motions use both numbers, and the kinds that carry nothing give a bare word.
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
      // Pause and resume are one kind of event told apart by its number, so they need two words
      // here; otherwise a rule that sent the wrong one of the two would give the same text.
      return e.a != 0 ? "pause" : "resume";
    case InputEvent::Kind::Close:
      return "close";
    case InputEvent::Kind::Screenshot:
      return "shot";
    case InputEvent::Kind::SkipAhead:
      return "skip";
    case InputEvent::Kind::StopReplay:
      return "stop";
  }
  // Reached by a kind that no case names. The question mark matches no expectation in the tests,
  // so such an event fails the comparison and does not vanish from the text.
  return "?";
}

// Indexed by the number of the notice's topic, so the names have to stand in the order of the
// enumerators. Swapping two of them here would make each row that mentions either topic fail.
const char* const kTopics[] = {"Speed",      "Pause", "Sound",     "Mouse", "Screenshot", "Esc",
                               "Fullscreen", "Hint",  "Recording", "Scale", "Controller", "Replay"};
// Guards the length of the list against the enumeration: a topic added there without a name here
// stops the build, where the lookup would otherwise read past the end of the array. It compares
// the counts, and the order is left to the person who edits the list.
static_assert(std::size(kTopics) == static_cast<int>(hosts::realtime::NoticeTopic::kCount));

/// A step in short: "state | the machine's input | the host's tasks | notices" (each by its topic,
/// "held" until the next of its topic, "-" taken away).
std::string Short(const PlayerStep& step) {
  // Three bars are written however little happened, and each item brings its own leading space, so
  // a step that changes nothing reads "following | | |". Between the bars come the machine's
  // input, the host's tasks and the notices, and an expectation has to keep empty sections in
  // place.
  std::string out = Short(step.state) + " |";
  for (const InputEvent& e : step.input) out += " " + Input(e);
  out += " |";
  // The tasks are flags and carry no order of their own; the order in the text is the order of
  // these lines. Minimising with a captured mouse gives "release clock" for that reason, where
  // "clock" stands for a change of the pause. A new task needs a line here, or the table cannot
  // see it.
  if (step.tasks.capture) out += " capture";
  if (step.tasks.release) out += " release";
  if (step.tasks.toggleFullscreen) out += " fullscreen";
  if (step.tasks.pauseChanged) out += " clock";
  if (step.tasks.cardChanged) out += " card";
  if (step.tasks.muteChanged) out += " sound";
  if (step.tasks.taken) out += " taken";
  if (step.tasks.logbookChanged) out += " logbook";
  if (step.tasks.watch) out += " watch";
  if (step.tasks.flyAgain) out += " again";
  if (step.tasks.dismiss) out += " dismiss";
  if (step.tasks.choiceChanged) out += " choice";
  if (step.tasks.pressChoice) out += " press";
  out += " |";
  for (const auto& n : step.notices) {
    // An empty text takes a notice away and is written "[-Hint]"; a text with no time to live
    // stays until its topic speaks again and is written "[Pause held]"; a timed one is simply
    // "[Speed]". The empty text is checked in the second condition too, so that a notice taken
    // away with a time of zero is not called held.
    out += std::string(" [") + (n.text.empty() ? "-" : "") + kTopics[static_cast<int>(n.topic)] +
           (!n.text.empty() && n.ms == 0 ? " held" : "") + "]";
  }
  return out;
}

// ---- The states and the events of the table
// --------------------------------------------------------

PlayerState Running(HostKind host = HostKind::Window) {
  // Sets the running flag directly and sends no Begin, so the tests that start here do not find
  // the speed that a Begin sends first in their input. The second argument is the mute the state
  // starts with, as the test of a program's beginning shows with true.
  PlayerState s = hosts::realtime::StartingState(host, false);
  s.running = true;
  s.dragging = true;  // a finger on the picture, where the host has one, steers
  return s;
}

/// At the title menu, the logbook listing three games.
PlayerState AtTitle() {
  // Three rows are enough to have a first, a middle and a last, so the states built on this one
  // can test both ends of the choice as well as a step in each direction.
  PlayerState s = Running();
  s.place = Place::Title;
  s.logbookRows = 3;
  return s;
}

/// A replay watched from the logbook opened at the title, running or ended.
PlayerState FromTheLogbook(bool running) {
  // Built on the title's state to keep its three logbook rows, after which the place is moved on
  // to the game. The two fields at the end are what makes it differ from a plain replay: its end
  // opens the logbook again, and the place it was opened at decides what leaving the logbook does.
  PlayerState s = AtTitle();
  s.running = running;
  s.replaying = true;
  s.place = Place::Game;
  s.backToLogbook = true;
  s.watchedFrom = Place::Title;
  return s;
}

// Both fields take the same value because one tells what the machine has down and the other which
// of that the mouse holds. With the first alone, a release by the mouse would have no press of its
// own to end. The state is taken by value, so the caller's stays as it was.
PlayerState With(PlayerState s, MouseMode mouse, PauseCause pause, bool card, int held) {
  s.mouse = mouse;
  s.pause = pause;
  s.card = card;
  s.held = s.mouseHeld = held;  // by the mouse
  return s;
}

// The names are the first half of the table's keys and must match its rows letter for letter. The
// states are put together by hand and not by playing events, so a fault in one rule does not spoil
// the start of all the rows. Each is a window's state; the page's differences have tests of their
// own. Adding one state asks for 29 new rows, one for each event.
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
       // The mouse stays as for an ordinary game, and yet the presses, the motion and the drags of
       // this state's rows come to nothing: it is the replay flag that shuts the player's hand
       // out. P, F1, M and the speed go on working.
       PlayerState s = Running();
       s.replaying = true;
       return s;
     }()},
    {"ended", hosts::realtime::StartingState(HostKind::Window, false)},
    {"title", AtTitle()},
    {"closing screen",
     [] {
       // Starts from a state with no program running, which separates it from "ended" by the place
       // alone. That one field turns most keys from "taken" or nothing into "dismiss", while L
       // opens the logbook because rows are there to list.
       PlayerState s = hosts::realtime::StartingState(HostKind::Window, false);
       s.place = Place::Closing;
       s.logbookRows = 3;
       return s;
     }()},
    {"logbook at the title",
     [] {
       // The middle row of three is chosen, so that Up and Down both have somewhere to go: they
       // give "logbook 0" and "logbook 2". The machine is still running behind it here, which is
       // why leaving the logbook sends a resume and choosing a game sends a close first.
       PlayerState s = AtTitle();
       s.logbook = true;
       s.logbookChoice = 1;
       return s;
     }()},
    {"logbook at the closing screen",
     [] {
       // The choice is left at the first row, so Up is at its edge: it is taken from the platform
       // but reports no change. With no program running, Enter asks the host to watch and sends
       // the machine nothing, unlike the same key at the title.
       PlayerState s = hosts::realtime::StartingState(HostKind::Window, false);
       s.place = Place::Closing;
       s.logbookRows = 3;
       s.logbook = true;
       return s;
     }()},
    {"replay from the logbook", FromTheLogbook(true)},
    {"back in the logbook",
     [] {
       // The last row is chosen, which makes this the state that tests Down at its edge. It also
       // keeps the way back to the title from the state it is built on, and so Esc and L ask for a
       // new game ("again") here, where the plain closing screen's logbook just shuts.
       PlayerState s = FromTheLogbook(false);
       s.place = Place::Closing;
       s.logbook = true;
       s.logbookChoice = 2;
       return s;
     }()},
};

// The fractions are there to show how a position becomes whole pixels: 10.5 and 20.7 are sent as
// "to 10,20", so they are cut off and not rounded, which would give 21. The point lies above the
// logbook's rows, so the same press made there chooses and watches nothing.
PlayerEvent Press(int bit) {
  return {.kind = Kind::Press, .button = bit, .x = 10.5, .y = 20.7};
}
// Carries no position, because a release is matched to a press by its button alone; the expected
// input for it is "up L" with no move before it.
PlayerEvent Release(int bit) {
  return {.kind = Kind::Release, .button = bit};
}
// Relies on an event's key being down and not a repeat unless told otherwise, and so names neither
// field. The modifiers are those held at the moment of the press, including the locks such as Num
// Lock.
PlayerEvent KeyDown(Key key, std::uint16_t mods = 0) {
  return {.kind = Kind::Key, .key = key, .mods = mods};
}
// The modifiers matter for a release too. When one of two Shift keys goes up in a browser, the
// event still says that a Shift is held, and a test has to be able to say the same.
PlayerEvent KeyUp(Key key, std::uint16_t mods = 0) {
  return {.kind = Kind::Key, .key = key, .down = false, .mods = mods};
}
// For the events that are told by their kind alone. Their time is the default one, so tests that
// depend on how much time has passed set it themselves.
PlayerEvent Plain(Kind kind) {
  return {.kind = kind};
}
/// The middle of the logbook screen's row `row`, down the picture.
double RowY(int row) {
  // Asks the screen's own layout for the line, so a change of the layout moves the clicks with it.
  // The four pixels lead from the top of the line into its middle. The table shows the results as
  // whole pixels: row 0 is at 55 and row 2 at 75. Those two numbers in the expected rows do have
  // to be changed by hand when the layout moves.
  return hosts::realtime::LogbookLineTop(hosts::realtime::LogbookLineOf(row)) + 4;
}

// The motion carries a position and a distance together, as the rules pick by the state of the
// mouse: followed it gives "to 100,50", captured it gives "by 1,-2" from 1.5 and -2.25, with the
// rest carried. The drag of 2.5 and -1 gives "by 2,-1" in the same way. One more event here asks
// for 16 new rows, one for each state.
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
    {"L", KeyDown(Key::L)},
    {"N", KeyDown(Key::N)},
    {"+", KeyDown(Key::Plus)},
    {"Up", KeyDown(Key::Up)},
    {"Down", KeyDown(Key::Down)},
    {"Enter", KeyDown(Key::Enter)},
    {"click on row 2", {.kind = Kind::Press, .button = button::kLeft, .x = 100, .y = RowY(2)}},
    {"pointer over row 0", {.kind = Kind::Motion, .x = 600, .y = RowY(0)}},
    {"end", Plain(Kind::End)},
    {"phase TakeOff", {.kind = Kind::Phase, .why = flow::phase::kTakeOff}},
};

// ---- The whole table
// ---------------------------------------------------------------------------------

struct Row {
  // Plain pointers to literals, so that the whole table is constant data. The test turns the two
  // names into strings before it looks them up, as comparing the pointers would not compare the
  // words.
  const char* state;
  const char* event;
  const char* after;  // Short(Next(state, event))
};

// The rows may stand in any order, as the test looks them up by their two names. Read one like
// this: "captured, left held" with "minimised" gives "released away", then "up L pause" to the
// machine, "release clock" to the host and two notices. The button goes up before the pause
// because a hidden host will not see its release, and the notice about the mouse comes before the
// one about the pause, which stays.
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
    {"following", "L", "following | | taken |"},
    {"following", "N", "following | | taken |"},
    {"following", "+", "following speed 125 | speed 125 | taken | [Speed]"},
    {"following", "Up", "following | by 0,-2 | taken |"},
    {"following", "Down", "following | by 0,2 | taken |"},
    {"following", "Enter", "following held R | down R | taken |"},
    {"following", "click on row 2", "following held L | to 100,75 down L | capture |"},
    {"following", "pointer over row 0", "following | to 600,55 | |"},
    {"following", "end", "following ended closing-screen | | |"},
    {"following", "phase TakeOff", "following | | |"},
    {"captured", "L", "captured | | taken |"},
    {"captured", "N", "captured | | taken |"},
    {"captured", "+", "captured speed 125 | speed 125 | taken | [Speed]"},
    {"captured", "Up", "captured | by 0,-2 | taken |"},
    {"captured", "Down", "captured | by 0,2 | taken |"},
    {"captured", "Enter", "captured held R | down R | taken |"},
    {"captured", "click on row 2", "captured held L | down L | |"},
    {"captured", "pointer over row 0", "captured | | |"},
    {"captured", "end", "released ended closing-screen | | release |"},
    {"captured", "phase TakeOff", "captured | | |"},
    {"captured, left held", "L", "captured held L | | taken |"},
    {"captured, left held", "N", "captured held L | | taken |"},
    {"captured, left held", "+", "captured held L speed 125 | speed 125 | taken | [Speed]"},
    {"captured, left held", "Up", "captured held L | by 0,-2 | taken |"},
    {"captured, left held", "Down", "captured held L | by 0,2 | taken |"},
    {"captured, left held", "Enter", "captured held LR | down R | taken |"},
    {"captured, left held", "click on row 2", "captured held L | down L | |"},
    {"captured, left held", "pointer over row 0", "captured held L | | |"},
    {"captured, left held", "end", "released ended closing-screen | | release |"},
    {"captured, left held", "phase TakeOff", "captured held L | | |"},
    {"released, left held", "L", "released held L | | taken |"},
    {"released, left held", "N", "released held L | | taken |"},
    {"released, left held", "+", "released held L speed 125 | speed 125 | taken | [Speed]"},
    {"released, left held", "Up", "released held L | by 0,-2 | taken |"},
    {"released, left held", "Down", "released held L | by 0,2 | taken |"},
    {"released, left held", "Enter", "released held LR | down R | taken |"},
    {"released, left held", "click on row 2", "released held L | | capture |"},
    {"released, left held", "pointer over row 0", "released held L | | |"},
    {"released, left held", "end", "released ended closing-screen | | |"},
    {"released, left held", "phase TakeOff", "released held L | | |"},
    {"paused, left held", "L", "captured P held L | | taken |"},
    {"paused, left held", "N", "captured P held L | | taken |"},
    {"paused, left held", "+", "captured P held L speed 125 | speed 125 | taken | [Speed]"},
    {"paused, left held", "Up", "captured P held L | | taken |"},
    {"paused, left held", "Down", "captured P held L | | taken |"},
    {"paused, left held", "Enter", "captured P held L | | taken |"},
    {"paused, left held", "click on row 2", "captured P held L | | |"},
    {"paused, left held", "pointer over row 0", "captured P held L | | |"},
    {"paused, left held", "end", "released ended closing-screen | | release clock |"},
    {"paused, left held", "phase TakeOff", "captured P held L | | |"},
    {"paused, released", "L", "released P | | taken |"},
    {"paused, released", "N", "released P | | taken |"},
    {"paused, released", "+", "released P speed 125 | speed 125 | taken | [Speed]"},
    {"paused, released", "Up", "released P | | taken |"},
    {"paused, released", "Down", "released P | | taken |"},
    {"paused, released", "Enter", "released P | | taken |"},
    {"paused, released", "click on row 2", "released P | | capture |"},
    {"paused, released", "pointer over row 0", "released P | | |"},
    {"paused, released", "end", "released ended closing-screen | | clock |"},
    {"paused, released", "phase TakeOff", "released P | | |"},
    {"away", "L", "released | resume | clock taken | [Pause]"},
    {"away", "N", "released | resume | clock taken | [Pause]"},
    {"away", "+", "released | resume | clock taken | [Pause]"},
    {"away", "Up", "released | resume | clock taken | [Pause]"},
    {"away", "Down", "released | resume | clock taken | [Pause]"},
    {"away", "Enter", "released | resume | clock taken | [Pause]"},
    {"away", "click on row 2", "released | resume | clock | [Pause]"},
    {"away", "pointer over row 0", "released away | | |"},
    {"away", "end", "released ended closing-screen | | clock |"},
    {"away", "phase TakeOff", "released away | | |"},
    {"card", "L", "captured card | | taken |"},
    {"card", "N", "captured card | | taken |"},
    {"card", "+", "captured card speed 125 | speed 125 | taken | [Speed]"},
    {"card", "Up", "captured card | | taken |"},
    {"card", "Down", "captured card | | taken |"},
    {"card", "Enter", "captured | resume | clock card taken |"},
    {"card", "click on row 2", "captured | resume | clock card |"},
    {"card", "pointer over row 0", "captured card | | |"},
    {"card", "end", "released ended closing-screen | | release clock card |"},
    {"card", "phase TakeOff", "captured card | | |"},
    {"replaying", "Esc", "following | stop | |"},
    {"replaying", "right Shift+Esc", "following | stop | |"},
    {"replaying", "L", "following | | taken |"},
    {"replaying", "N", "following | skip | taken |"},
    {"replaying", "+", "following speed 125 | speed 125 | taken | [Speed]"},
    {"replaying", "Up", "following | | taken |"},
    {"replaying", "Down", "following | | taken |"},
    {"replaying", "Enter", "following | | taken |"},
    {"replaying", "click on row 2", "following | | |"},
    {"replaying", "pointer over row 0", "following | | |"},
    {"replaying", "end", "following ended closing-screen | | | [-Replay]"},
    {"replaying", "phase TakeOff", "following | | |"},
    {"ended", "L", "following ended | | taken |"},
    {"ended", "N", "following ended | | taken |"},
    {"ended", "+", "following ended | | taken |"},
    {"ended", "Up", "following ended | | |"},
    {"ended", "Down", "following ended | | |"},
    {"ended", "Enter", "following ended | | |"},
    {"ended", "click on row 2", "following ended | | |"},
    {"ended", "pointer over row 0", "following ended | | |"},
    {"ended", "end", "following ended closing-screen | | |"},
    {"ended", "phase TakeOff", "following ended | | |"},
    {"title", "press left", "following held L title | to 10,20 down L | capture |"},
    {"title", "press middle", "following held M title | to 10,20 down M | |"},
    {"title", "release left", "following title | | |"},
    {"title", "motion", "following title | to 100,50 | |"},
    {"title", "Esc", "following title | esc 0 | |"},
    {"title", "right Shift+Esc", "following title | esc 1 | | [Esc]"},
    {"title", "P", "following P title | pause | clock taken | [Pause held]"},
    {"title", "F1", "following card title | pause | clock card taken | [-Hint]"},
    {"title", "M", "following muted title | | sound taken | [Sound]"},
    {"title", "Page Up", "following speed 125 title | speed 125 | taken | [Speed]"},
    {"title", "Ctrl+F10", "following title | | taken |"},
    {"title", "Alt+Enter", "following title | | fullscreen taken |"},
    {"title", "focus lost", "following title | | |"},
    {"title", "minimised", "following away title | pause | clock | [Pause held]"},
    {"title", "capture granted", "captured title | | | [Mouse]"},
    {"title", "capture lost", "following title | | |"},
    {"title", "close", "following closing title | close | |"},
    {"title", "touch down", "following title | | |"},
    {"title", "touch drag", "following title | by 2,-1 | |"},
    {"title", "L", "following title logbook 0 | pause | clock taken logbook |"},
    {"title", "N", "following title | | taken |"},
    {"title", "+", "following speed 125 title | speed 125 | taken | [Speed]"},
    {"title", "Up", "following title | by 0,-2 | taken |"},
    {"title", "Down", "following title | by 0,2 | taken |"},
    {"title", "Enter", "following held R title | down R | taken |"},
    {"title", "click on row 2", "following held L title | to 100,75 down L | capture |"},
    {"title", "pointer over row 0", "following title | to 600,55 | |"},
    {"title", "end", "following ended closing-screen | | |"},
    {"title", "phase TakeOff", "following | | |"},
    {"closing screen", "press left", "following ended closing-screen | | dismiss |"},
    {"closing screen", "press middle", "following ended closing-screen | | dismiss |"},
    {"closing screen", "release left", "following ended closing-screen | | |"},
    {"closing screen", "motion", "following ended closing-screen | | |"},
    {"closing screen", "Esc", "following ended closing-screen | | dismiss |"},
    {"closing screen", "right Shift+Esc", "following ended closing-screen | | dismiss |"},
    {"closing screen", "P", "following ended closing-screen | | dismiss |"},
    {"closing screen", "F1", "following ended closing-screen | | dismiss |"},
    {"closing screen", "M", "following ended closing-screen | | dismiss |"},
    {"closing screen", "Page Up", "following ended closing-screen | | dismiss |"},
    {"closing screen", "Ctrl+F10", "following ended closing-screen | | dismiss |"},
    {"closing screen", "Alt+Enter", "following ended closing-screen | | dismiss |"},
    {"closing screen", "focus lost", "following ended closing-screen | | |"},
    {"closing screen", "minimised", "following ended closing-screen | | |"},
    {"closing screen", "capture granted", "captured ended closing-screen | | | [Mouse]"},
    {"closing screen", "capture lost", "following ended closing-screen | | |"},
    {"closing screen", "close", "following ended closing closing-screen | | |"},
    {"closing screen", "touch down", "following ended closing-screen | | |"},
    {"closing screen", "touch drag", "following ended closing-screen | | |"},
    {"closing screen", "L", "following ended closing-screen logbook 0 | | taken logbook |"},
    {"closing screen", "N", "following ended closing-screen | | dismiss |"},
    {"closing screen", "+", "following ended closing-screen | | dismiss |"},
    {"closing screen", "Up", "following ended closing-screen | | dismiss |"},
    {"closing screen", "Down", "following ended closing-screen | | dismiss |"},
    {"closing screen", "Enter", "following ended closing-screen | | dismiss |"},
    {"closing screen", "click on row 2", "following ended closing-screen | | dismiss |"},
    {"closing screen", "pointer over row 0", "following ended closing-screen | | |"},
    {"closing screen", "end", "following ended closing-screen | | |"},
    {"closing screen", "phase TakeOff", "following ended closing-screen | | |"},
    {"logbook at the title", "press left", "following title logbook 1 | | |"},
    {"logbook at the title", "press middle", "following title logbook 1 | | |"},
    {"logbook at the title", "release left", "following title logbook 1 | | |"},
    {"logbook at the title", "motion", "following title logbook 0 | | logbook |"},
    {"logbook at the title", "Esc", "following title | resume | clock taken logbook |"},
    {"logbook at the title", "right Shift+Esc", "following title | resume | clock taken logbook |"},
    {"logbook at the title", "P", "following P title logbook 1 | | taken | [Pause held]"},
    {"logbook at the title", "F1", "following card title logbook 1 | | card taken | [-Hint]"},
    {"logbook at the title", "M", "following muted title logbook 1 | | sound taken | [Sound]"},
    {"logbook at the title", "Page Up",
     "following speed 125 title logbook 1 | speed 125 | taken | [Speed]"},
    {"logbook at the title", "Ctrl+F10", "following title logbook 1 | | taken |"},
    {"logbook at the title", "Alt+Enter", "following title logbook 1 | | fullscreen taken |"},
    {"logbook at the title", "focus lost", "following title logbook 1 | | |"},
    {"logbook at the title", "minimised", "following away title logbook 1 | | | [Pause held]"},
    {"logbook at the title", "capture granted", "captured title logbook 1 | | | [Mouse]"},
    {"logbook at the title", "capture lost", "following title logbook 1 | | |"},
    {"logbook at the title", "close", "following closing title | close | clock logbook |"},
    {"logbook at the title", "touch down", "following title logbook 1 | | |"},
    {"logbook at the title", "touch drag", "following title logbook 1 | | |"},
    {"logbook at the title", "L", "following title | resume | clock taken logbook |"},
    {"logbook at the title", "N", "following title logbook 1 | | taken |"},
    {"logbook at the title", "+",
     "following speed 125 title logbook 1 | speed 125 | taken | [Speed]"},
    {"logbook at the title", "Up", "following title logbook 0 | | taken logbook |"},
    {"logbook at the title", "Down", "following title logbook 2 | | taken logbook |"},
    {"logbook at the title", "Enter",
     "following title back | close resume | clock taken logbook watch |"},
    {"logbook at the title", "click on row 2",
     "following title back | close resume | clock logbook watch |"},
    {"logbook at the title", "pointer over row 0", "following title logbook 0 | | logbook |"},
    {"logbook at the title", "end", "following ended closing-screen | | clock logbook |"},
    {"logbook at the title", "phase TakeOff", "following logbook 1 | | |"},
    {"logbook at the closing screen", "press left",
     "following ended closing-screen logbook 0 | | |"},
    {"logbook at the closing screen", "press middle",
     "following ended closing-screen logbook 0 | | |"},
    {"logbook at the closing screen", "release left",
     "following ended closing-screen logbook 0 | | |"},
    {"logbook at the closing screen", "motion", "following ended closing-screen logbook 0 | | |"},
    {"logbook at the closing screen", "Esc", "following ended closing-screen | | taken logbook |"},
    {"logbook at the closing screen", "right Shift+Esc",
     "following ended closing-screen | | taken logbook |"},
    {"logbook at the closing screen", "P", "following ended closing-screen logbook 0 | | taken |"},
    {"logbook at the closing screen", "F1",
     "following card ended closing-screen logbook 0 | | card taken | [-Hint]"},
    {"logbook at the closing screen", "M",
     "following ended muted closing-screen logbook 0 | | sound taken | [Sound]"},
    {"logbook at the closing screen", "Page Up",
     "following ended closing-screen logbook 0 | | taken |"},
    {"logbook at the closing screen", "Ctrl+F10",
     "following ended closing-screen logbook 0 | | taken |"},
    {"logbook at the closing screen", "Alt+Enter",
     "following ended closing-screen logbook 0 | | fullscreen taken |"},
    {"logbook at the closing screen", "focus lost",
     "following ended closing-screen logbook 0 | | |"},
    {"logbook at the closing screen", "minimised",
     "following ended closing-screen logbook 0 | | |"},
    {"logbook at the closing screen", "capture granted",
     "captured ended closing-screen logbook 0 | | | [Mouse]"},
    {"logbook at the closing screen", "capture lost",
     "following ended closing-screen logbook 0 | | |"},
    {"logbook at the closing screen", "close",
     "following ended closing closing-screen | | logbook |"},
    {"logbook at the closing screen", "touch down",
     "following ended closing-screen logbook 0 | | |"},
    {"logbook at the closing screen", "touch drag",
     "following ended closing-screen logbook 0 | | |"},
    {"logbook at the closing screen", "L", "following ended closing-screen | | taken logbook |"},
    {"logbook at the closing screen", "N", "following ended closing-screen logbook 0 | | taken |"},
    {"logbook at the closing screen", "+", "following ended closing-screen logbook 0 | | taken |"},
    {"logbook at the closing screen", "Up", "following ended closing-screen logbook 0 | | taken |"},
    {"logbook at the closing screen", "Down",
     "following ended closing-screen logbook 1 | | taken logbook |"},
    {"logbook at the closing screen", "Enter",
     "following ended closing-screen back | | taken logbook watch |"},
    {"logbook at the closing screen", "click on row 2",
     "following ended closing-screen back | | logbook watch |"},
    {"logbook at the closing screen", "pointer over row 0",
     "following ended closing-screen logbook 0 | | |"},
    {"logbook at the closing screen", "end", "following ended closing-screen | | logbook |"},
    {"logbook at the closing screen", "phase TakeOff",
     "following ended closing-screen logbook 0 | | |"},
    {"replay from the logbook", "press left", "following back | | |"},
    {"replay from the logbook", "press middle", "following back | | |"},
    {"replay from the logbook", "release left", "following back | | |"},
    {"replay from the logbook", "motion", "following back | | |"},
    {"replay from the logbook", "Esc", "following back | stop | |"},
    {"replay from the logbook", "right Shift+Esc", "following back | stop | |"},
    {"replay from the logbook", "P", "following P back | pause | clock taken | [Pause held]"},
    {"replay from the logbook", "F1", "following card back | pause | clock card taken | [-Hint]"},
    {"replay from the logbook", "M", "following muted back | | sound taken | [Sound]"},
    {"replay from the logbook", "Page Up",
     "following speed 125 back | speed 125 | taken | [Speed]"},
    {"replay from the logbook", "Ctrl+F10", "following back | | taken |"},
    {"replay from the logbook", "Alt+Enter", "following back | | fullscreen taken |"},
    {"replay from the logbook", "focus lost", "following back | | |"},
    {"replay from the logbook", "minimised", "following away back | pause | clock | [Pause held]"},
    {"replay from the logbook", "capture granted", "captured back | | | [Mouse]"},
    {"replay from the logbook", "capture lost", "following back | | |"},
    {"replay from the logbook", "close", "following closing back | close | |"},
    {"replay from the logbook", "touch down", "following back | | |"},
    {"replay from the logbook", "touch drag", "following back | | |"},
    {"replay from the logbook", "L", "following back | | taken |"},
    {"replay from the logbook", "N", "following back | skip | taken |"},
    {"replay from the logbook", "+", "following speed 125 back | speed 125 | taken | [Speed]"},
    {"replay from the logbook", "Up", "following back | | taken |"},
    {"replay from the logbook", "Down", "following back | | taken |"},
    {"replay from the logbook", "Enter", "following back | | taken |"},
    {"replay from the logbook", "click on row 2", "following back | | |"},
    {"replay from the logbook", "pointer over row 0", "following back | | |"},
    {"replay from the logbook", "end",
     "following ended closing-screen logbook 0 back | | logbook | [-Replay]"},
    {"replay from the logbook", "phase TakeOff", "following back | | |"},
    {"back in the logbook", "press left", "following ended closing-screen logbook 2 back | | |"},
    {"back in the logbook", "press middle", "following ended closing-screen logbook 2 back | | |"},
    {"back in the logbook", "release left", "following ended closing-screen logbook 2 back | | |"},
    {"back in the logbook", "motion",
     "following ended closing-screen logbook 0 back | | logbook |"},
    {"back in the logbook", "Esc", "following ended closing-screen | | taken logbook again |"},
    {"back in the logbook", "right Shift+Esc",
     "following ended closing-screen | | taken logbook again |"},
    {"back in the logbook", "P", "following ended closing-screen logbook 2 back | | taken |"},
    {"back in the logbook", "F1",
     "following card ended closing-screen logbook 2 back | | card taken | [-Hint]"},
    {"back in the logbook", "M",
     "following ended muted closing-screen logbook 2 back | | sound taken | [Sound]"},
    {"back in the logbook", "Page Up", "following ended closing-screen logbook 2 back | | taken |"},
    {"back in the logbook", "Ctrl+F10",
     "following ended closing-screen logbook 2 back | | taken |"},
    {"back in the logbook", "Alt+Enter",
     "following ended closing-screen logbook 2 back | | fullscreen taken |"},
    {"back in the logbook", "focus lost", "following ended closing-screen logbook 2 back | | |"},
    {"back in the logbook", "minimised", "following ended closing-screen logbook 2 back | | |"},
    {"back in the logbook", "capture granted",
     "captured ended closing-screen logbook 2 back | | | [Mouse]"},
    {"back in the logbook", "capture lost", "following ended closing-screen logbook 2 back | | |"},
    {"back in the logbook", "close", "following ended closing closing-screen back | | logbook |"},
    {"back in the logbook", "touch down", "following ended closing-screen logbook 2 back | | |"},
    {"back in the logbook", "touch drag", "following ended closing-screen logbook 2 back | | |"},
    {"back in the logbook", "L", "following ended closing-screen | | taken logbook again |"},
    {"back in the logbook", "N", "following ended closing-screen logbook 2 back | | taken |"},
    {"back in the logbook", "+", "following ended closing-screen logbook 2 back | | taken |"},
    {"back in the logbook", "Up",
     "following ended closing-screen logbook 1 back | | taken logbook |"},
    {"back in the logbook", "Down", "following ended closing-screen logbook 2 back | | taken |"},
    {"back in the logbook", "Enter",
     "following ended closing-screen back | | taken logbook watch |"},
    {"back in the logbook", "click on row 2",
     "following ended closing-screen back | | logbook watch |"},
    {"back in the logbook", "pointer over row 0",
     "following ended closing-screen logbook 0 back | | logbook |"},
    {"back in the logbook", "end", "following ended closing-screen logbook 2 back | | | [-Replay]"},
    {"back in the logbook", "phase TakeOff", "following ended closing-screen logbook 2 back | | |"},
};

// Walks the product of states and events and not the rows, so that a pair without an expectation
// is a failure and not a gap. Each pair starts from the state as it is listed, since the step
// returns a new state and leaves its argument alone; no result depends on the order of the loops.
TEST(PlayerRulesTest, EveryStateAgainstEveryEvent) {
  std::map<std::pair<std::string, std::string>, std::string> table;
  // Assigning by key means that a pair written twice keeps the later text. The keys become strings
  // here, which is what lets two equal names from different literals find each other.
  for (const Row& r : kTable) table[{r.state, r.event}] = r.after;
  for (const auto& [stateName, state] : kStates) {
    for (const auto& [eventName, event] : kEvents) {
      const std::string after = Short(Next(state, event));
      const auto row = table.find({stateName, eventName});
      // The message is written as a row of the table, braces and quotes included, so that a new
      // state or event can be filled in from the test's output. What it prints is what the rules
      // do now; whoever pastes it has to decide whether that is what they ought to do.
      if (row == table.end()) {
        ADD_FAILURE() << "no row for {\"" << stateName << "\", \"" << eventName << "\", \"" << after
                      << "\"},";
        // Goes on to the next pair, both to report the other missing rows in the same run and
        // because the line below would read through the end of the map.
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
  // After the last event. The tests go on from here with further steps, for instance to ask what a
  // capture granted afterwards would do.
  PlayerState state;
  // All the steps' input run together as words, without a mark of which event caused which. Two
  // events that send nothing are therefore invisible here, and a test that cares about one step
  // looks in the list below.
  std::vector<std::string> input;
  // One entry for each event, those with no effect included, so the index of a step is the index
  // of its event: the sixth event of a list is steps.at(5).
  std::vector<PlayerStep> steps;
};
// Feeds each step's state into the next, the way a host uses the rules, with nothing kept outside
// the state. The answers to the host's tasks are not made up here: a press that asks for a capture
// leaves the mouse followed until the test itself sends the capture granted.
Played Play(HostKind host, std::initializer_list<PlayerEvent> events) {
  Played p{Running(host), {}, {}};
  for (const PlayerEvent& e : events) {
    PlayerStep step = Next(p.state, e);
    p.state = step.state;
    for (const InputEvent& i : step.input) p.input.push_back(Input(i));
    // Moved, so it has to stay the last use of the step in the loop; the state and the input have
    // been copied out above.
    p.steps.push_back(std::move(step));
  }
  return p;
}

using Inputs = std::vector<std::string>;
// For the rules that the window and the page share. Each test that loops over these plays the same
// events in both, and a difference between the two shows up as a failure of one of the rounds.
constexpr HostKind kHosts[] = {HostKind::Window, HostKind::Page};

// The press reaches the machine before the pause and the release after it, so the machine would be
// left with a button down for ever if the pause dropped either the button or its release. The two
// halves differ in when the finger lifts, after the resume or before it.
TEST(PlayerRulesTest, AButtonHeldThroughAPauseGoesUpAtItsOwnRelease) {
  for (const HostKind host : kHosts) {
    // Five events give five inputs, but not one each: the press sends the move and the button, and
    // the capture granted sends nothing. P twice brings the pause and the resume, with the button
    // untouched in between.
    const Played p = Play(host, {Press(button::kLeft), Plain(Kind::CaptureGranted), KeyDown(Key::P),
                                 KeyDown(Key::P), Release(button::kLeft)});
    EXPECT_EQ(p.input, (Inputs{"to 10,20", "down L", "pause", "resume", "up L"}));
    EXPECT_EQ(p.state.held, 0);
    // Released while paused, it goes up then, and the resume finds it up.
    const Played q = Play(
        host, {Press(button::kLeft), KeyDown(Key::P), Release(button::kLeft), KeyDown(Key::P)});
    // The release goes to the machine at once although the game stands still, ahead of the resume.
    // Had it been kept back until the game went on, the last two words would be the other way
    // round.
    EXPECT_EQ(q.input, (Inputs{"to 10,20", "down L", "pause", "up L", "resume"}));
  }
}

TEST(PlayerRulesTest, APageThatHoldsEscInFullscreenGivesItToTheGameAtOnce) {
  // The browser ends a capture with Esc, so the page's first Esc releases the mouse; with the
  // keyboard locked in fullscreen the browser keeps out of it and one Esc is the game's, as in
  // the window.
  PlayerEvent held = KeyDown(Key::Esc);
  // Set by the host on the event itself, so the rule is decided for each key press by what the
  // host could do at that moment; the rest of the events are the same in both halves of the test.
  held.escHeld = true;
  const Played locked =
      Play(HostKind::Page, {Press(button::kLeft), Plain(Kind::CaptureGranted), held});
  // With the flag the mouse is still captured after the key and the machine has its Esc. Without
  // it, just below, the same key costs the capture and the machine gets no Esc: one press does one
  // of the two, not both.
  EXPECT_EQ(locked.state.mouse, MouseMode::Captured);
  EXPECT_EQ(locked.input, (Inputs{"to 10,20", "down L", "esc 0"}));
  const Played unlocked =
      Play(HostKind::Page, {Press(button::kLeft), Plain(Kind::CaptureGranted), KeyDown(Key::Esc)});
  EXPECT_EQ(unlocked.state.mouse, MouseMode::Released);
  EXPECT_EQ(unlocked.input, (Inputs{"to 10,20", "down L"}));
}

TEST(PlayerRulesTest, AButtonHeldThroughAReleaseOfTheMouseGoesUpAtItsOwnRelease) {
  // The middle click (both), Ctrl+F10 (the window), Esc (the page), the system's end of a capture
  // (the page's lock): the host still sees the button, so its release is the game's.
  const std::pair<HostKind, PlayerEvent> releases[] = {
      {HostKind::Window, Press(button::kMiddle)},        {HostKind::Page, Press(button::kMiddle)},
      {HostKind::Window, KeyDown(Key::F10, mod::kCtrl)}, {HostKind::Page, KeyDown(Key::Esc)},
      {HostKind::Page, Plain(Kind::CaptureLost)},
  };
  // Each pair names the host as well as the event, because Ctrl+F10 belongs to the window and Esc
  // releases a capture in the page. In each case the sequence is a press, the capture, the release
  // of the mouse and then the release of the button.
  for (const auto& [host, release] : releases) {
    const Played p = Play(
        host, {Press(button::kLeft), Plain(Kind::CaptureGranted), release, Release(button::kLeft)});
    EXPECT_EQ(p.state.mouse, MouseMode::Released);
    // There is no "up L" before the button's own release and no second one after it. The middle
    // press that releases a captured mouse leaves no trace either: no "down M" is sent. The host
    // is written as a number because a scoped enumeration cannot be streamed as it is.
    EXPECT_EQ(p.input, (Inputs{"to 10,20", "down L", "up L"})) << static_cast<int>(host);
  }
  // A host that lost the focus or was hidden can no longer see it: it goes up then, and the
  // release that comes back later is nobody's.
  for (const HostKind host : kHosts) {
    // Both events are tried on both hosts, since the reason is the same: a release made elsewhere
    // may not be reported, and the button must not stay down in the machine.
    for (const Kind away : {Kind::FocusLost, Kind::Hidden}) {
      const Played p = Play(host, {Press(button::kLeft), Plain(Kind::CaptureGranted), Plain(away),
                                   Release(button::kLeft)});
      // Places 0 and 1 are the move and the press, so place 2 says that the button goes up as the
      // first thing; for a hidden host the pause follows it. The count on the next line then shows
      // that the late release, which does arrive here, adds nothing.
      EXPECT_EQ(p.input.at(2), "up L");
      EXPECT_EQ(std::count(p.input.begin(), p.input.end(), "up L"), 1);
    }
  }
}

// Steps 0 to 2 capture the mouse and let the left button go, step 3 releases the mouse with the
// middle button, step 4 pauses, and steps 5 and 6 are the click that is tested. The game must
// still be paused at the end: a click ends the pause of a hidden host, not the pause made by P.
TEST(PlayerRulesTest, AClickWhilePausedAndReleasedTakesTheMouseBackAlone) {
  for (const HostKind host : kHosts) {
    for (const int bit : {button::kLeft, button::kRight, button::kMiddle}) {
      const Played p =
          Play(host, {Press(button::kLeft), Plain(Kind::CaptureGranted), Release(button::kLeft),
                      Press(button::kMiddle), KeyDown(Key::P), Press(bit), Release(bit)});
      EXPECT_TRUE(p.steps.at(5).tasks.capture);
      EXPECT_TRUE(p.steps.at(5).input.empty());
      // The release of that click is empty as well. Its press never reached the machine, so
      // sending the release would give the machine an "up" without a "down".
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
    // The sixth event is the second middle press. The task is a request; the mouse is captured
    // when the host answers that it was granted, which the last check of this test plays as a
    // further step.
    EXPECT_TRUE(p.steps.at(5).tasks.capture);
    // No "down M" or "up M" is found anywhere: both middle clicks were spent on the mouse itself,
    // the first to release it and the second to take it back.
    EXPECT_EQ(p.input, (Inputs{"to 10,20", "down L", "up L"}));
    EXPECT_EQ(Next(p.state, Plain(Kind::CaptureGranted)).state.mouse, MouseMode::Captured);
  }
}

TEST(PlayerRulesTest, EachShiftKeepsItsOwnBit) {
  // A case is a host, the keys that went before, the modifiers that come with the Esc, and the
  // shift state the machine should see. The keys before matter in the page alone, where the
  // modifiers name no side.
  struct {
    HostKind host;
    std::vector<PlayerEvent> before;
    std::uint16_t mods;
    // The expectation is written with the keyboard's bits, not with those of the events; the two
    // sets have separate names and the rules translate between them. A held Meta key has no bit in
    // the machine's state, so the last case expects Scroll Lock alone.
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
  // In the page, the modifiers say whether a Shift is held and the remembered keys say which. With
  // no key remembered, or after a lost focus has forgotten them, a held Shift counts as the left
  // one. With the modifiers at 0 the remembered right Shift counts for nothing, so a release that
  // was missed does not stick.
  for (const auto& c : cases) {
    PlayerState s = Running(c.host);
    for (const PlayerEvent& e : c.before) s = Next(s, e).state;
    // Esc is used as the probe because its event takes the shift state along. The mouse is
    // followed and not captured, so in the page too the key goes to the machine.
    const PlayerStep step = Next(s, KeyDown(Key::Esc, c.mods));
    // Stops the test before the index below if the key sent nothing.
    ASSERT_EQ(step.input.size(), 1u);
    EXPECT_EQ(step.input[0].a, c.shiftState) << c.mods;
  }
}

// Opened with one key, the card closes with the same or the other, so all four pairs are tried.
// Opening holds the game and closing lets it go on, which gives the pause and the resume; one of
// them alone would mean that the second key had opened something anew.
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
      // A fresh start for each modifier, so that one press that opened the card could not be
      // closed again by the next and pass unseen. Shift is allowed just below, because on common
      // layouts the question mark is typed with it.
      EXPECT_FALSE(Play(host, {KeyDown(Key::Question, m)}).state.card);
    }
    EXPECT_TRUE(Play(host, {KeyDown(Key::Question, mod::kShift)}).state.card);
  }
}

// A player who comes back with a chord presses two keys, and the first of them already ends the
// pause. The rest of that chord has to be swallowed until the keys are up, or returning to the
// game would switch to fullscreen as well.
TEST(PlayerRulesTest, TheKeyThatResumesAfterMinimisingDoesNothingElse) {
  for (const HostKind host : kHosts) {
    // The chord is the host's own, Alt+Enter in the window and Shift+F in the page, so that the
    // second key is in both cases one that would toggle fullscreen if it were not swallowed.
    const Key fullscreen = host == HostKind::Window ? Key::Enter : Key::F;
    const std::uint16_t chord = host == HostKind::Window ? mod::kAlt : mod::kShift;
    // Alt (Shift) goes down first and resumes; the key pressed while it is held does nothing.
    const Played p =
        Play(host, {Plain(Kind::Hidden), Plain(Kind::Shown), KeyDown(Key::Other, chord),
                    KeyDown(fullscreen, chord), KeyUp(fullscreen, chord), KeyUp(Key::Other)});
    // Being shown again sends nothing; the resume comes from the key after it. Nor do the
    // swallowed key and the two releases add input, although Enter in the window could otherwise
    // be a mouse button.
    EXPECT_EQ(p.input, (Inputs{"pause", "resume"}));
    // Looks at each step and not at the final state, as the toggle is a task of one step and would
    // be gone again by the end.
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
    // Five events, three inputs: the press that resumes and its repeat give no Esc, the release
    // gives nothing, and the press after it gives the single "esc 0". Without the rule about
    // repeats, holding the key a little too long would send the game an Esc that the player did
    // not mean.
    EXPECT_EQ(esc.input, (Inputs{"pause", "resume", "esc 0"}));
  }
}

TEST(PlayerRulesTest, ThePagesEscReleasesACaptureAndTheEscThatEndedOneIsNotTheGames) {
  PlayerState s = Running(HostKind::Page);
  // Set by hand, so that the test begins with a capture without a press and its input before it.
  // The same captured state is used again for the second half, where the browser ends the capture.
  s.mouse = MouseMode::Captured;
  const PlayerStep first = Next(s, KeyDown(Key::Esc));
  EXPECT_TRUE(first.tasks.release);
  EXPECT_TRUE(first.input.empty());
  // With the mouse released by the first Esc, the second one has nothing left to release and goes
  // to the machine.
  EXPECT_EQ(Next(first.state, KeyDown(Key::Esc)).input.size(), 1u);
  // The browser's own Esc ends the lock and may come after it: not the game's within 250 ms.
  const PlayerStep lost = Next(s, {.kind = Kind::CaptureLost, .ms = 1000});
  // The capture ended at 1000 ms, so this key comes 200 ms later and is swallowed, and the one on
  // the next line comes 300 ms later and is the game's. Both are played from the same state, so
  // the first does not use up the wait for the second.
  EXPECT_TRUE(Next(lost.state, {.kind = Kind::Key, .key = Key::Esc, .ms = 1200}).input.empty());
  EXPECT_EQ(Next(lost.state, {.kind = Kind::Key, .key = Key::Esc, .ms = 1300}).input.size(), 1u);
}

TEST(PlayerRulesTest, LeavingFullscreenLeavesTheMouseAsItWas) {
  PlayerState s = Running(HostKind::Page);
  s.mouse = MouseMode::Captured;
  // The key asks the host; the state learns of fullscreen when the host reports the change, with
  // value 1 for entered and 0 for left. The test plays that report itself.
  const PlayerStep asked = Next(s, KeyDown(Key::F));
  EXPECT_TRUE(asked.tasks.toggleFullscreen);
  PlayerState full = Next(asked.state, {.kind = Kind::FullscreenChanged, .value = 1}).state;
  // Leaving by the browser's Esc ends the lock too: taken back.
  full = Next(full, KeyDown(Key::F)).state;
  // Here the capture ends at 50 ms and fullscreen at 100 ms. The first alone looks like any end of
  // a capture, so it is the second that makes the rules ask for the mouse back.
  const PlayerState lost = Next(full, {.kind = Kind::CaptureLost, .ms = 50}).state;
  EXPECT_TRUE(Next(lost, {.kind = Kind::FullscreenChanged, .value = 0, .ms = 100}).tasks.capture);
  // A browser tells of the two ends in either order, the second late on a busy machine: the
  // capture's end after fullscreen's is taken back however late, motion, a release and a key
  // going up between, without a word of the release, and the Esc that made them is nobody's.
  // After the player's own press or key, the end is the player's.
  for (const PlayerState& before : {full, Next(full, KeyDown(Key::F)).state}) {
    // Now the order is turned round: fullscreen ends at 1000 ms while the mouse is still captured.
    // The loop runs for both states before it, since a player may leave by the key as well as by
    // the browser's Esc.
    PlayerState left =
        Next(before, {.kind = Kind::FullscreenChanged, .value = 0, .ms = 1000}).state;
    for (const PlayerEvent& between :
         {PlayerEvent{.kind = Kind::Motion, .dx = 3, .ms = 2000},
          PlayerEvent{.kind = Kind::Release, .button = button::kLeft, .ms = 2500},
          PlayerEvent{.kind = Kind::Key, .key = Key::F, .down = false, .ms = 3000}}) {
      left = Next(left, between).state;
    }
    // Fifty-nine seconds after the end of fullscreen and still answered with a request for the
    // capture. What closes this wait is something the player does, not a time, and so a slow
    // machine cannot lose the mouse.
    const PlayerStep late = Next(left, {.kind = Kind::CaptureLost, .ms = 60000});
    EXPECT_TRUE(late.tasks.capture);
    EXPECT_TRUE(late.notices.empty());
    // The 250 ms in which an Esc is swallowed count from the late end of the capture and not from
    // the end of fullscreen: 100 ms have passed, so the key gives no input.
    EXPECT_TRUE(Next(late.state, {.kind = Kind::Key, .key = Key::Esc, .ms = 60100}).input.empty());
    // A press and a key stand for the two ways of acting on purpose. Both start from the same
    // state with the capture's end still awaited, and after either of them the end of the capture
    // is taken at its word and the mouse stays released.
    for (const PlayerEvent& own : {Press(button::kLeft), KeyDown(Key::M)}) {
      const PlayerStep after =
          Next(Next(left, own).state, {.kind = Kind::CaptureLost, .ms = 60000});
      EXPECT_FALSE(after.tasks.capture);
      EXPECT_EQ(after.state.mouse, MouseMode::Released);
    }
    // Taken back once: a second end of the capture, once granted again, is the player's.
    const PlayerState again = Next(late.state, Plain(Kind::CaptureGranted)).state;
    // The expectation of a late end is used up by the first one. If it stayed, each later release
    // by the browser would be answered with a new capture, and the player could not get the mouse
    // out.
    EXPECT_FALSE(Next(again, {.kind = Kind::CaptureLost, .ms = 60200}).tasks.capture);
  }
  // Released by the player before leaving: it stays released.
  PlayerState released = Next(full, Press(button::kMiddle)).state;
  // The middle click released the mouse before F was pressed, so there was no capture at the
  // moment fullscreen ended and nothing to take back.
  released = Next(released, KeyDown(Key::F)).state;
  EXPECT_FALSE(
      Next(released, {.kind = Kind::FullscreenChanged, .value = 0, .ms = 5000}).tasks.capture);
}

TEST(PlayerRulesTest, RelativeMotionCarriesWhatIsNotYetAWholePixel) {
  PlayerState s = Running();
  s.mouse = MouseMode::Captured;
  // Written out here because the shared player starts with a followed mouse, and this test needs a
  // captured one. The state is handed on from step to step, which is the point: the part of a
  // pixel that was not sent lives in it.
  const Played p = [&] {
    Played played{s, {}, {}};
    for (const double d : {0.5, 0.25, 0.25, -1.5, -0.75, -0.25}) {
      // The second direction gets the opposite sign, so one list of numbers tests both signs at
      // the same time and shows that each direction has a remainder of its own.
      const PlayerStep step = Next(played.state, {.kind = Kind::Motion, .dx = d, .dy = -d});
      played.state = step.state;
      for (const InputEvent& i : step.input) played.input.push_back(Input(i));
    }
    return played;
  }();
  // Traced across: 0.5, 0.75, then 1.0 sends 1 and leaves 0; -1.5 sends -1 and leaves -0.5; -0.75
  // makes it -1.25, sends -1 and leaves -0.25; the last makes -0.5 and sends nothing. Six motions
  // give three inputs, cut towards zero, and a motion short of a pixel sends no "by 0,0".
  EXPECT_EQ(p.input, (Inputs{"by 1,-1", "by -1,1", "by -1,1"}));
  // The followed mouse is the point under the pointer, clamped to the screen, and only while
  // the host has the focus and the pointer is over the picture.
  const PlayerState f = Running();
  // The clamp works on each direction separately: 700 becomes 639, the last column, and -3 becomes
  // 0.
  EXPECT_EQ(Input(Next(f, {.kind = Kind::Motion, .x = 700, .y = -3}).input.at(0)), "to 639,0");
  EXPECT_TRUE(Next(f, {.kind = Kind::Motion, .over = false, .x = 5, .y = 5}).input.empty());
  EXPECT_TRUE(
      Next(Next(f, Plain(Kind::FocusLost)).state, {.kind = Kind::Motion, .x = 5}).input.empty());
}

// The logbook opened at the title: a game chosen is watched (the title's game closed for it), the
// logbook opens again after the replay on the row chosen, and leaving it is a new game. Opened at
// the closing screen, leaving it after a replay is the closing screen again, done with by a key.
TEST(PlayerRulesTest, AReplayChosenInTheLogbookComesBackToItAndThenWhereItWasOpened) {
  // Takes the state by reference and moves it on, while handing back the whole step, so that a
  // line can both go forward in the story and check a task. Because of that the order of the lines
  // in this test matters, even of those whose result is ignored.
  const auto step = [](PlayerState& s, const PlayerEvent& e) {
    PlayerStep out = Next(s, e);
    s = out.state;
    return out;
  };
  // The host tells how many games the logbook lists before anything can be chosen in it; the three
  // rows are what lets Down go from 0 to 1.
  const PlayerEvent rows{.kind = Kind::LogbookRows, .value = 3};
  // The player comes to the title through a phase reported by the game, and not through the
  // beginning of the program, so the Begin has to go first and this second.
  const PlayerEvent title{.kind = Kind::Phase, .why = flow::phase::kAwaitPanelChoice};
  PlayerState s = hosts::realtime::StartingState(HostKind::Window, false);
  step(s, rows);
  step(s, Plain(Kind::Begin));
  step(s, title);
  EXPECT_TRUE(step(s, KeyDown(Key::L)).tasks.logbookChanged);
  step(s, KeyDown(Key::Down));
  // Enter does three things in this step: it shuts the logbook, asks the host to watch the chosen
  // game and tells the machine to end the title's game. The choice stays at 1 after the logbook
  // has shut, because the logbook must open on that row later.
  PlayerStep watch = step(s, KeyDown(Key::Enter));
  EXPECT_TRUE(watch.tasks.watch);
  EXPECT_EQ(s.logbookChoice, 1);
  // Protects the index on the next line. A resume follows the close in the same step, as the table
  // shows, since opening the logbook had paused the machine and a paused machine would not reach
  // its end.
  ASSERT_FALSE(watch.input.empty());
  EXPECT_EQ(Input(watch.input[0]), "close") << "the title's game ends through its closing screen";
  // There are two ends on the way through the logbook. This is the first, of the title's own game,
  // and a rule that opened the logbook at the next end of whatever kind would fail here.
  step(s, Plain(Kind::End));
  EXPECT_FALSE(s.logbook) << "not over the title's own closing screen";
  step(s, {.kind = Kind::Begin, .replay = true});
  step(s, KeyDown(Key::L));
  EXPECT_FALSE(s.logbook) << "not during a replay";
  // The second end, now of the replay. The difference from the first lies in the Begin marked as a
  // replay between them.
  EXPECT_TRUE(step(s, Plain(Kind::End)).tasks.logbookChanged);
  EXPECT_TRUE(s.logbook) << "open again after the replay";
  EXPECT_EQ(s.logbookChoice, 1) << "on the game watched";
  // The place the logbook was opened at was the title, which no longer exists once its game was
  // closed; a new game is the way back to it.
  EXPECT_TRUE(step(s, KeyDown(Key::Esc)).tasks.flyAgain);
  step(s, Plain(Kind::Begin));
  // Had the flag outlived the Begin, the end of the player's own game would open the logbook
  // instead of showing its closing screen, which the lines from here on rely on.
  EXPECT_FALSE(s.backToLogbook) << "a new game is the player's own";

  step(s, Plain(Kind::End));  // the game's closing screen
  step(s, KeyDown(Key::L));
  EXPECT_TRUE(
      step(s, {.kind = Kind::Press, .button = button::kLeft, .x = 100, .y = RowY(0)}).tasks.watch);
  step(s, {.kind = Kind::Begin, .replay = true});
  step(s, Plain(Kind::End));
  ASSERT_TRUE(s.logbook);
  // The same key as opened the logbook closes it. This time it was opened at the closing screen,
  // so the host gets no request for a new game and the player is back where they were.
  const PlayerStep left = step(s, KeyDown(Key::L));
  EXPECT_FALSE(left.tasks.flyAgain) << "back at the closing screen";
  EXPECT_FALSE(s.logbook);
  // A key with no meaning of its own is enough to be done with the closing screen. This also shows
  // that leaving the logbook did not dismiss the screen by itself.
  EXPECT_TRUE(step(s, KeyDown(Key::Other)).tasks.dismiss);
}

TEST(PlayerRulesTest, AProgramBeginsAndEnds) {
  PlayerState s = hosts::realtime::StartingState(HostKind::Page, true);
  // The card is open before a program runs, so the machine that begins under it has to be paused
  // at once. That is where the second input of the Begin comes from.
  s.card = true;  // the page's first visit
  // The value is the speed the program starts with, and it goes to the machine ahead of the pause.
  // The mute, given when the state was made, goes through the Begin unchanged.
  const PlayerStep begun = Next(s, {.kind = Kind::Begin, .value = 150});
  EXPECT_EQ(begun.input.size(), 2u);
  EXPECT_EQ(Input(begun.input[0]), "speed 150");
  EXPECT_EQ(Input(begun.input[1]), "pause");
  EXPECT_TRUE(begun.state.muted);
  // The card has to be closed first; with it open, the click on the next line would close it and
  // hold no button, and the end would have nothing to clear.
  PlayerState running = Next(begun.state, KeyDown(Key::F1)).state;
  running = Next(running, Press(button::kLeft)).state;
  running = Next(running, Plain(Kind::CaptureGranted)).state;
  const PlayerStep ended = Next(running, Plain(Kind::End));
  // The left button is down and yet no "up L" is sent, as there is no machine left to take it. The
  // state forgets the button all the same, so the next program does not begin with one held, and
  // the host is told to let the captured mouse go.
  EXPECT_TRUE(ended.input.empty());
  EXPECT_TRUE(ended.tasks.release);
  EXPECT_EQ(ended.state.held, 0);
  // A replay takes no mouse; the next program begins with the mouse followed again.
  const PlayerStep replay = Next(ended.state, {.kind = Kind::Begin, .replay = true});
  // The ended state had lost its capture, so this also shows that a Begin puts the mouse back to
  // followed and does not leave it released. The press on the next line gives nothing because it
  // falls into a replay.
  EXPECT_EQ(replay.state.mouse, MouseMode::Following);
  EXPECT_TRUE(Next(replay.state, Press(button::kLeft)).input.empty());
}

TEST(PlayerRulesTest, TouchControlsHoldTheirButtonsAndDragsMoveTheMouse) {
  // Once a touch has been seen the words change to those of the touch buttons, which the last
  // check of this test reads. The test is about the page, as are the other tests of the touch
  // controls.
  PlayerState s = Next(Running(HostKind::Page), Plain(Kind::TouchSeen)).state;
  // Seven events in one chain: the button twice, a drag, a pause, a drag and a release within the
  // pause, and the resume. Played from a state that has seen a touch, hence not through the shared
  // player.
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
  // The second report of the same button adds no "down L", since one finger's button is either
  // held or not. The drag of 9 within the pause is dropped and does not appear after the resume,
  // but the release within it goes through at once.
  EXPECT_EQ(p.input, (Inputs{"down L", "by 2,1", "pause", "up L", "resume"}));
  EXPECT_EQ(Next(p.state, KeyDown(Key::P)).notices.at(0).text, "Paused: PAUSE resumes");
}

TEST(PlayerRulesTest, TheTouchThatEndsAPauseOrClosesTheCardSteersNothing) {
  // The away state is set by hand without the pause that would go with it, so the machine's input
  // below begins with the resume.
  PlayerState away = Running(HostKind::Page);
  away.pause = PauseCause::Away;
  PlayerState card = Running(HostKind::Page);
  card.card = true;
  // Whole numbers, so that no remainder could hide a drag that was counted: one steering drag is
  // exactly "by 3,1".
  const PlayerEvent drag{.kind = Kind::TouchDrag, .dx = 3, .dy = 1};
  // Both starts have a finger marked as steering already, so the touch that resumes has to take
  // that away; the two drags after it belong to the same finger and must not move anything. The
  // second touch down starts a new finger, whose drag counts.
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
  // A running game with a followed mouse and nothing held lights none of the four, so each check
  // below can list the single light it expects and leave the others at false.
  EXPECT_EQ(TouchLit(s), TouchLights{});
  s.held = button::kLeft;
  EXPECT_EQ(TouchLit(s), TouchLights{.fire = true});
  // The right and the middle button share one light, which does not go brighter or double when
  // both are held.
  s.held = button::kRight | button::kMiddle;
  EXPECT_EQ(TouchLit(s), TouchLights{.choose = true});
  s.held = 0;
  // PAUSE is lit while a pause it ends holds the game: its own or P's, or the page's hidden;
  // not the card's, which a touch on the card closes.
  for (const PauseCause cause : {PauseCause::Key, PauseCause::Away}) {
    // The loop covers both causes that the button can end. The lights depend on the state alone,
    // so the test sets the fields and needs no events.
    s.pause = cause;
    EXPECT_EQ(TouchLit(s), TouchLights{.pause = true});
  }
  s.pause = PauseCause::None;
  s.card = true;
  s.muted = true;
  // The card holds the game too, but no pause cause is set, so the sound is the one light that is
  // on.
  EXPECT_EQ(TouchLit(s), TouchLights{.sound = true});
  s.running = false;
  s.pause = PauseCause::Key;
  // With no program running, a cause left in the state lights nothing, while the sound keeps its
  // light: muting works between programs as well.
  EXPECT_EQ(TouchLit(s), TouchLights{.sound = true});
}

TEST(PlayerRulesTest, AHotkeyIsTakenFromThePlatformItsRepeatsToo) {
  // A repeat changes nothing in the rules but still has to be kept from the platform. If it were
  // let through, holding F1 would open the browser's help after the first press had been taken.
  const PlayerEvent repeat{.kind = Kind::Key, .key = Key::F1, .repeat = true};
  // The last field says whether the host must stop the platform from acting on the key. It is
  // separate from whether the game gets it: Esc goes to the machine in the page and is still not
  // marked as taken.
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
      {HostKind::Page, KeyDown(Key::Space), true},  // the keys for the mouse: the page's scrolling
      {HostKind::Page, KeyDown(Key::Up), true},
      {HostKind::Page, KeyDown(Key::Enter), true},
      {HostKind::Page, KeyDown(Key::Space, mod::kCtrl), false},
      {HostKind::Window, KeyDown(Key::F), false},
      {HostKind::Window, KeyDown(Key::Enter, mod::kAlt), true},
      {HostKind::Window, KeyDown(Key::F10, mod::kCtrl), true},
  };
  // Each case starts from a fresh running state with a followed mouse, so a key that opens the
  // card does not change what the next key means. The list has chords that belong to one host:
  // Alt+Enter and Ctrl+F10 are taken in the window and left alone in the page.
  for (const auto& c : cases) {
    EXPECT_EQ(Next(Running(c.host), c.key).tasks.taken, c.taken)
        << static_cast<int>(c.host) << " key " << static_cast<int>(c.key.key);
  }
  // Between two programs the keys for the mouse are the page's own (Enter presses Fly again), but
  // not the card's: a key closing it does only that.
  PlayerState ended = hosts::realtime::StartingState(HostKind::Page, false);
  // The same four keys are asked about twice, with the card shut and with it open. Shut, the page
  // may use them for its own buttons; open, a key that fell through would close the card and press
  // a button behind it in one go.
  for (const Key key : {Key::Space, Key::Enter, Key::Up, Key::Right}) {
    EXPECT_FALSE(Next(ended, KeyDown(key)).tasks.taken) << static_cast<int>(key);
    PlayerState card = ended;
    card.card = true;
    EXPECT_TRUE(Next(card, KeyDown(key)).tasks.taken) << static_cast<int>(key);
  }
  // F1 works with no program running, as the card can be read between two of them, and so it is
  // taken there too.
  EXPECT_TRUE(Next(ended, KeyDown(Key::F1)).tasks.taken);
  // The card's Esc, and any key that ends a pause away, are the rules' too.
  for (const HostKind host : kHosts) {
    PlayerState card = Running(host);
    card.card = true;
    // Compare the Esc of the list above, which is not taken when it goes to the game. Closing the
    // card uses the key up, so here the platform must not have it as well.
    EXPECT_TRUE(Next(card, KeyDown(Key::Esc)).tasks.taken);
    PlayerState away = Running(host);
    // The key tried next is one without a meaning of its own: in this pause it is the ending of
    // the pause that takes it, whatever the key is.
    away.pause = PauseCause::Away;
    EXPECT_TRUE(Next(away, KeyDown(Key::Other)).tasks.taken);
  }
}

TEST(PlayerRulesTest, TheNoticesSayWhatHappenedInEachHostsKeys) {
  // The events here are the smallest that make each notice, played from a fresh running state, so
  // the sentence depends on the host, the event and its fields. Where a reason is given for a
  // refusal, it is added after a colon; without one the sentence names who refused.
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
    // Ends the test with the sentence that was expected, before the last notice of an empty list
    // is read.
    ASSERT_FALSE(step.notices.empty()) << c.said;
    // The last notice is the one compared, as a step may give more than one: with a captured
    // mouse, minimising first tells of the mouse and then of the pause.
    EXPECT_EQ(step.notices.back().text, c.said);
  }
  // Said once only, or not at all: the hint once the card has been seen, a scale that fits.
  PlayerState seen = Running();
  // Marks the card as having been opened before, which silences the hint at the title. The scale
  // checks reuse this state; a scale of 2 shown at 2 fits, and a scale of 0 shown at 0 is not
  // reported as one that failed to fit.
  seen.cardSeen = true;
  EXPECT_TRUE(Next(seen, Plain(Kind::TitleMenu)).notices.empty());
  EXPECT_TRUE(Next(seen, {.kind = Kind::ScaleShown, .value = 2, .shown = 2}).notices.empty());
  EXPECT_TRUE(Next(seen, {.kind = Kind::ScaleShown, .value = 0, .shown = 0}).notices.empty());
}

TEST(PlayerRulesTest, TheStatusLineSaysTheStateInEachHostsWords) {
  using Words = std::vector<std::string>;
  // The first case has four facts at once to fix their order: the replay, the speed, the pause,
  // the mute. The pause's words name what ends it, which is any click or key after being away and
  // P otherwise.
  PlayerState w = Running();
  w.replaying = true;
  w.speed = 150;
  w.pause = PauseCause::Away;
  w.muted = true;
  EXPECT_EQ(hosts::realtime::Status(w).words,
            (Words{"replay", "speed 150%", "paused (a click or a key resumes)", "muted (M)"}));
  // Started again from a fresh state, so the speed and the replay of the first case are gone. The
  // window does not mention a speed of 100 here, while the page's line below does.
  w = Running();
  w.mouse = MouseMode::Captured;
  w.card = true;
  w.pause = PauseCause::Key;
  EXPECT_EQ(hosts::realtime::Status(w).words,
            (Words{"how to fly (F1 closes it)", "paused (P resumes)",
                   "Ctrl+F10 or middle click releases the mouse"}));
  // An index into the words at which the host may put in its own. Here it equals the number of
  // words, so the host's words would go at the end.
  EXPECT_EQ(hosts::realtime::Status(w).hostWordsAt, 3u);

  PlayerState p = Running(HostKind::Page);
  p.muted = true;
  // Kept in a variable because two things of one answer are checked, the words and the place among
  // them. The mute is word 1, so place 2 is straight after it and before the hints.
  const auto page = hosts::realtime::Status(p);
  EXPECT_EQ(page.words,
            (Words{"speed 100%", "muted (M)", "a click captures the mouse",
                   "F1 or ? how to fly · P pause · M mute · PgUp/PgDn speed · F fullscreen"}));
  EXPECT_EQ(page.hostWordsAt, 2u);  // the sound device's words come after the mute
  // One flag changes the vocabulary of the whole line: the pause and the mute name their touch
  // buttons in place of the keys, and the hints speak of dragging and of the buttons on the
  // picture.
  p.touch = true;
  p.pause = PauseCause::Key;
  EXPECT_EQ(hosts::realtime::Status(p).words,
            (Words{"speed 100%", "paused (PAUSE resumes)", "sound off (SOUND)",
                   "drag on the picture to steer · FIRE fires · TAKE OFF and CHOOSE"}));
}

// ---- The controller and the keys for the mouse
// -----------------------------------------------------

PlayerEvent Poll(double ms, std::uint16_t buttons = 0, double x = 0, double y = 0,
                 double trigger = 0, std::uint16_t mods = 0) {
  // A Poll is the controller's whole state at one time, not a change: a button that is missing
  // from it has been let go, and an empty Poll lets everything go. The modifiers come along
  // because the controller's Back is an Esc under the keyboard's shift state. The fields are named
  // in the order of their declaration, as the language requires.
  return {.kind = Kind::Poll,
          .mods = mods,
          .pad = {.buttons = buttons, .stickX = x, .stickY = y, .trigger = trigger},
          .ms = ms};
}
// Stamps a time on an event made by the short functions above. It is used where keys and Polls are
// mixed, since the motion and the holds are measured from one event's time to the next.
PlayerEvent At(double ms, PlayerEvent e) {
  e.ms = ms;
  return e;
}

/// Plays `events` from `start`; the machine's input and the motion it added up to.
struct Steered {
  // The motions are taken out of the list of inputs and added up, so an expectation gives the
  // distance and does not depend on how many Polls it was spread over. The steps still have them
  // as they were sent.
  Played played;
  int across = 0, down = 0;
};
// Unlike the shared player above, it takes any start, which the controller needs: it has to be
// connected, and have been polled once, before its motion means anything.
Steered PlayFrom(PlayerState start, const std::vector<PlayerEvent>& events) {
  Steered out{{start, {}, {}}};
  for (const PlayerEvent& e : events) {
    PlayerStep step = Next(out.played.state, e);
    out.played.state = step.state;
    for (const InputEvent& i : step.input) {
      // Only the relative motions are summed. A move to a place, which the followed mouse sends,
      // stays among the words, and so a test can see the mouse take over from the stick.
      if (i.kind == InputEvent::Kind::MoveBy) {
        out.across += i.a;
        out.down += i.b;
      } else {
        out.played.input.push_back(Input(i));
      }
    }
    out.played.steps.push_back(std::move(step));
  }
  return out;
}

/// A running program with a controller connected, in `host`, its first Poll at 0 ms.
PlayerState WithPad(HostKind host = HostKind::Window) {
  // Adding the controller and polling it once at 0 ms gives the rules a time to measure from.
  // Without that Poll, the first one of a test would itself be the start, and motion up to it
  // would not be counted.
  PlayerState s = Next(Running(host), Plain(Kind::PadAdded)).state;
  return Next(s, Poll(0)).state;
}

/// The stick pushed to (x, y) at 0 ms and held there, polled every 10 ms for `ms`.
std::vector<PlayerEvent> StickHeld(double x, double y, double ms) {
  // The first Poll brings the push and moves nothing yet; each later one adds the 10 ms since the
  // one before. For 1000 ms that makes 101 Polls and 100 stretches of motion.
  std::vector<PlayerEvent> polls;
  for (double t = 0; t <= ms; t += 10) polls.push_back(Poll(t, 0, x, y));
  return polls;
}

TEST(PadRulesTest, TheStickMovesTheMouseAsFastAsItIsPushedByTheWallTime) {
  struct {
    // The numbers of the cases fit one rule: the push is measured from the middle, the first 0.2
    // is dead, and the speed is the square of ((push - 0.2) / 0.8). For 0.6 that is 0.5 squared, a
    // quarter of the 640 pixels a second, 160; for 0.4 it is a sixteenth.
    const char* what;
    // The full speed differs by direction: 640 pixels a second across, and 200 in 0.75 s down,
    // about 267 a second. In the corner the push is cut to 1 and shared out, so each direction
    // gets 0.707 of its own: 453 and 189.
    double x, y, ms;
    int across, down;  // the motion, to within a pixel
  } cases[] = {
      {"in the dead zone", 0.19, 0, 1000, 0, 0},
      {"in the dead zone, every way", 0.14, -0.14, 1000, 0, 0},  // 0.198 from the middle
      {"just past it", 0.21, 0, 1000, 0, 0},                     // (0.0125)^2 of the speed
      {"a full push right crosses the screen in a second", 1, 0, 1000, 640, 0},
      {"left for half a second", -1, 0, 500, -320, 0},
      {"down: the 200 rows in 0.75 s", 0, 1, 750, 0, 200},
      {"up", 0, -1, 300, 0, -80},
      {"a push of 0.6: a quarter of the speed", 0.6, 0, 1000, 160, 0},
      {"a push of 0.4: a sixteenth", 0, 0.4, 1200, 0, 20},
      {"a corner counts as a full push", 1, 1, 1000, 453, 189},
  };
  for (const auto& c : cases) {
    const Steered s = PlayFrom(WithPad(), StickHeld(c.x, c.y, c.ms));
    // A pixel's leeway, because the part of a pixel left over at the end is not sent and a sum of
    // fractions may fall just below a whole number.
    EXPECT_NEAR(s.across, c.across, 1) << c.what;
    EXPECT_NEAR(s.down, c.down, 1) << c.what;
    // Moving the stick must not press a button or send the mouse to a place; the steps with motion
    // have been taken out of this list already.
    EXPECT_TRUE(s.played.input.empty()) << c.what;
  }
}

TEST(PadRulesTest, APollLongAfterTheLastCountsNoMoreThanATenthOfASecond) {
  // A stall of the host, or the first Poll after the controller came: the mouse is not flung
  // across the screen (the driver keeps it inside the screen's bounds, as it keeps the mouse's).
  EXPECT_EQ(PlayFrom(WithPad(), {Poll(5000, 0, 1, 0)}).across, 0);  // the stick was at rest
  // The push is seen at 10 ms and the next Poll comes 5 s later. Counted in full that would be
  // 3200 pixels; held to 100 ms it is 64. The line before gives 0 because a stretch of time is
  // counted with the stick as it stood at its beginning.
  EXPECT_EQ(PlayFrom(WithPad(), {Poll(10, 0, 1, 0), Poll(5010, 0, 1, 0)}).across, 64);
  // Without the first Poll at 0 ms that the helper adds. The Poll at 7000 ms then only starts the
  // clock, and the 10 ms after it give 6.4 pixels, of which 6 are sent.
  const PlayerState fresh = Next(Running(), Plain(Kind::PadAdded)).state;
  EXPECT_EQ(PlayFrom(fresh, {Poll(7000, 0, 1, 0), Poll(7010, 0, 1, 0)}).across, 6);
  // Neither paused, nor on the card, nor in a replay, nor after the end.
  for (const PlayerEvent& hold : {KeyDown(Key::P), KeyDown(Key::F1), Plain(Kind::End)}) {
    // The hold comes first and the stick is pushed after it, in both directions at once, for half
    // a second. Each of the three events would on its own be enough to stop the motion.
    std::vector<PlayerEvent> events = {At(5, hold)};
    for (const PlayerEvent& e : StickHeld(1, 1, 500)) events.push_back(e);
    EXPECT_EQ(PlayFrom(WithPad(), events).across, 0);
  }
  PlayerState replay = WithPad();
  // Set after the controller has been connected, so the state differs from the steering one in
  // this flag alone and the 320 pixels that half a second would give are missing because of it.
  replay.replaying = true;
  EXPECT_EQ(PlayFrom(replay, StickHeld(1, 0, 500)).across, 0);
}

TEST(PadRulesTest, TheDPadAndTheArrowKeysStepAtThePressAndReachFullSpeedInHalfASecond) {
  // With 0 ms the loop does nothing and the press and the release fall on the same time, which
  // leaves the step made by the press alone. For longer holds the Polls every 10 ms run up to the
  // release, which is itself a Poll with no button in it.
  const auto dpad = [](std::uint16_t way, double ms) {  // pressed at 10 ms, held for `ms`
    std::vector<PlayerEvent> polls = {Poll(10, way)};
    for (double t = 20; t < ms + 10; t += 10) polls.push_back(Poll(t, way));
    polls.push_back(Poll(ms + 10));  // let go
    return polls;
  };
  // The key's events tell when it goes down and up, and the Polls between them are what moves the
  // time on. The last Poll falls on the moment of the release, so the whole hold is counted, and
  // the result can be compared with the D-pad's for the same time.
  const auto arrow = [](Key key, double ms) {
    std::vector<PlayerEvent> events = {At(10, KeyDown(key))};
    for (double t = 20; t <= ms + 10; t += 10) events.push_back(Poll(t));
    events.push_back(At(ms + 10, KeyUp(key)));
    return events;
  };
  // The press steps 2 pixels at once. The speed then grows for half a second, at half the full
  // speed on average: 640 x 0.5 / 2 = 160, so 162 in all. The second half at full speed adds 320,
  // so 482 after a second. Down the picture the same gives 2 + 67 + 133 = 202.
  struct {
    const char* what;
    std::vector<PlayerEvent> events;
    int across, down;
  } cases[] = {
      {"a press right", dpad(pad::kRight, 0), 2, 0},
      {"a press down", dpad(pad::kDown, 0), 0, 2},
      {"held for half a second: the step and half a second's ramp", dpad(pad::kLeft, 500), -162, 0},
      {"held for a second: then the full speed", dpad(pad::kRight, 1000), 482, 0},
      {"held up for a second", dpad(pad::kUp, 1000), 0, -202},
      {"held right and down", dpad(pad::kRight | pad::kDown, 500), 162, 68},
      {"the arrow key right, pressed", arrow(Key::Right, 0), 2, 0},
      {"the arrow key left, held for a second", arrow(Key::Left, 1000), -482, 0},
      {"the arrow key down, held for half a second", arrow(Key::Down, 500), 0, 68},
  };
  for (const auto& c : cases) {
    // The D-pad and the arrows go through one list with the same distances expected, since both
    // are meant to steer alike. The signs show the way: left and up are negative.
    const Steered s = PlayFrom(WithPad(), c.events);
    EXPECT_NEAR(s.across, c.across, 1) << c.what;
    EXPECT_NEAR(s.down, c.down, 1) << c.what;
  }
  // The keyboard's own repeats add nothing; the arrows steer without a controller too, while
  // Ctrl or Alt is the desktop's.
  const Steered repeats =
      PlayFrom(Running(), {At(0, KeyDown(Key::Right)),
                           {.kind = Kind::Key, .key = Key::Right, .repeat = true, .ms = 5},
                           {.kind = Kind::Key, .key = Key::Right, .repeat = true, .ms = 9},
                           At(10, KeyUp(Key::Right))});
  // One step for the press, none for the two repeats. The 10 ms of the ramp that follow come to
  // well under a pixel.
  EXPECT_EQ(repeats.across, 2);
  // With Ctrl held the press is not a step either, so the distance is 0 and not -2.
  EXPECT_EQ(PlayFrom(Running(), {At(0, KeyDown(Key::Up, mod::kCtrl))}).down, 0);
  // The D-pad's press that ends a pause away steers only once let go and pressed again.
  const Steered resumed =
      PlayFrom(WithPad(), {At(5, Plain(Kind::Hidden)), Poll(10, pad::kRight),
                           Poll(500, pad::kRight), Poll(510), Poll(520, pad::kRight), Poll(530)});
  // The first press to the right at 10 ms is spent on the resume. It is still held at 500 ms,
  // which would have moved the mouse far across if it counted.
  EXPECT_EQ(resumed.played.input, (Inputs{"pause", "resume"}));
  // These 2 pixels are the step of the second press, at 520 ms, after the Poll at 510 ms had shown
  // the D-pad let go.
  EXPECT_EQ(resumed.across, 2);
  // A logbook screen has the arrows and the D-pad for itself.
  PlayerState logbook = WithPad();
  // Opened by setting the field, so the program behind it is neither paused nor at its title. What
  // stops the motion is the open logbook itself.
  logbook.logbook = true;
  EXPECT_EQ(PlayFrom(logbook, arrow(Key::Right, 500)).across, 0);
  EXPECT_EQ(PlayFrom(logbook, dpad(pad::kRight, 500)).across, 0);
}

TEST(PadRulesTest, TheControllersButtonsAreTheMousesButtons) {
  struct {
    // The trigger works with two limits, so that a finger near the middle does not fire again and
    // again: it presses past one half (0.6 does, 0.45 does not) and is let go below a third (0.35
    // still holds, 0.25 does not).
    const char* what;
    // Polls give the state of the buttons and the rules find the changes. A press is a button in
    // this Poll that was missing in the last, which is why a button held over the end of a pause
    // is not sent afterwards: its press was used up while paused.
    std::vector<PlayerEvent> events;
    // A second hand on a button that is down sends "down L" again, but "up L" waits for the last
    // hand to leave. When a controller is pulled out, the buttons it held are let go, unless the
    // mouse or a key still has them.
    Inputs input;
  } cases[] = {
      {"A", {Poll(10, pad::kA), Poll(20)}, {"down L", "up L"}},
      {"B", {Poll(10, pad::kB), Poll(20)}, {"down R", "up R"}},
      {"the trigger past half way", {Poll(10, 0, 0, 0, 0.6), Poll(20)}, {"down L", "up L"}},
      {"the trigger short of half way", {Poll(10, 0, 0, 0, 0.45)}, {}},
      {"the trigger eased, still past a third",
       {Poll(10, 0, 0, 0, 1), Poll(20, 0, 0, 0, 0.35), Poll(30, 0, 0, 0, 0.25)},
       {"down L", "up L"}},
      {"A and the trigger: up when both are let go",
       {Poll(10, pad::kA), Poll(20, pad::kA, 0, 0, 1), Poll(30, 0, 0, 0, 1), Poll(40)},
       {"down L", "down L", "up L"}},
      {"A and B at once",
       {Poll(10, pad::kA | pad::kB), Poll(20)},
       {"down L", "down R", "up L", "up R"}},
      {"Start pauses and resumes",
       {Poll(10, pad::kStart), Poll(20), Poll(30, pad::kStart)},
       {"pause", "resume"}},
      {"Y opens the card, A closes it alone",
       {Poll(10, pad::kY), Poll(20), Poll(30, pad::kA), Poll(40)},
       {"pause", "resume"}},
      {"A held through a pause goes up at its release",
       {Poll(10, pad::kA), Poll(20, pad::kA | pad::kStart), Poll(30, pad::kA), Poll(40)},
       {"down L", "pause", "up L"}},
      {"A pressed while paused is not the game's",
       {Poll(10, pad::kStart), Poll(20, pad::kA), Poll(30, pad::kA | pad::kStart),
        Poll(40, pad::kA), Poll(50)},
       {"pause", "resume"}},
      {"a pause away ends at a button, which does nothing else",
       {At(5, Plain(Kind::Hidden)), Poll(10, pad::kA), Poll(20, pad::kA), Poll(30)},
       {"pause", "resume"}},
      {"pulled out with A held: up",
       {Poll(10, pad::kA), At(20, Plain(Kind::PadRemoved))},
       {"down L", "up L"}},
      {"pulled out with the mouse holding it too: still down",
       {At(5, Press(button::kLeft)), Poll(10, pad::kA), At(20, Plain(Kind::PadRemoved)),
        At(30, Release(button::kLeft))},
       {"to 10,20", "down L", "down L", "up L"}},
      {"one of two pulled out: the other's A pressed anew",
       {At(5, Plain(Kind::PadAdded)), Poll(10, pad::kA), At(20, Plain(Kind::PadRemoved)),
        Poll(30, pad::kA), Poll(40)},
       {"down L", "up L", "down L", "up L"}},
      {"the last one pulled out: its Poll is nothing",
       {At(20, Plain(Kind::PadRemoved)), Poll(30, pad::kA)},
       {}},
  };
  // Each case begins with a controller connected and polled at 0 ms. The case with two connects
  // another first; pulling one out lets the held A go, and the same A in the next Poll counts as a
  // new press, which gives the second pair of inputs.
  for (const auto& c : cases) {
    EXPECT_EQ(PlayFrom(WithPad(), c.events).played.input, c.input) << c.what;
  }
}

TEST(PadRulesTest, BackHeldForASecondIsEscUnderTheKeyboardsShiftState) {
  struct {
    // The hold is measured between Polls: from 10 to 1009 ms are 999 and not enough, to 1010 ms
    // are 1000 and the Esc is sent. It is sent once for each hold, so three seconds give one, and
    // letting go makes the next hold count anew.
    const char* what;
    std::vector<PlayerEvent> events;
    // The number after "esc" is the shift state: 0 with nothing held, 1 for the right Shift, 32
    // for Num Lock. A shift state is taken from the Poll that completes the second and not from
    // the press, as the right Shift case shows, where the Poll at 10 ms has no modifiers.
    Inputs input;
  } cases[] = {
      {"held a second",
       {Poll(10, pad::kBack), Poll(1009, pad::kBack), Poll(1010, pad::kBack)},
       {"esc 0"}},
      {"held three seconds: one Esc",
       {Poll(10, pad::kBack), Poll(1500, pad::kBack), Poll(3000, pad::kBack)},
       {"esc 0"}},
      {"a short press: nothing", {Poll(10, pad::kBack), Poll(900), Poll(2000)}, {}},
      {"held, let go and held again: two",
       {Poll(10, pad::kBack), Poll(1010, pad::kBack), Poll(1100), Poll(1200, pad::kBack),
        Poll(2200, pad::kBack)},
       {"esc 0", "esc 0"}},
      {"with Num Lock on, as the keyboard has it",
       {Poll(10, pad::kBack, 0, 0, 0, mod::kNumLock),
        Poll(1010, pad::kBack, 0, 0, 0, mod::kNumLock)},
       {"esc 32"}},
      {"with a right Shift held",
       {At(5, KeyDown(Key::RightShift, mod::kRightShift)), Poll(10, pad::kBack),
        Poll(1010, pad::kBack, 0, 0, 0, mod::kRightShift)},
       {"esc 1"}},
      {"on the card: closes it alone",
       {Poll(10, pad::kY), Poll(20, pad::kBack), Poll(1020, pad::kBack), Poll(1030)},
       {"pause", "resume"}},
  };
  // Run in the window and in the page with the same expectations, as the hold belongs to the
  // controller and the browser has no part in it.
  for (const HostKind host : kHosts) {
    for (const auto& c : cases) {
      EXPECT_EQ(PlayFrom(WithPad(host), c.events).played.input, c.input) << c.what;
    }
  }
  // The page's Esc releases a captured mouse first (browsers keep it for that); Back is the
  // game's.
  PlayerState captured = WithPad(HostKind::Page);
  // The state in which a pressed Esc key would release the mouse and send nothing. The check after
  // it wants the opposite for Back: the input sent and the capture kept.
  captured.mouse = MouseMode::Captured;
  const Steered esc = PlayFrom(captured, {Poll(10, pad::kBack), Poll(1010, pad::kBack)});
  EXPECT_EQ(esc.played.input, (Inputs{"esc 0"}));
  EXPECT_EQ(esc.played.state.mouse, MouseMode::Captured);
  // An ignored Esc says why, as the keyboard's does.
  const Steered locked =
      PlayFrom(WithPad(), {Poll(10, pad::kBack), Poll(1010, pad::kBack, 0, 0, 0, mod::kCapsLock)});
  // The first Poll has no lock on and the last has Caps Lock, so the words follow the state at the
  // moment the Esc is sent. The notice belongs to that last step, which is why the back of the
  // list is read.
  EXPECT_EQ(locked.played.steps.back().notices.at(0).text, "Esc is ignored while Caps Lock is on");
}

TEST(PadRulesTest, TheButtonKeysHoldAButtonWhileAnotherHandHoldsItToo) {
  // The rule behind the cases is that each hand, the mouse, the keys and the controller, has its
  // own record of what it holds. A press by any of them is sent; a release is sent when no other
  // hand has the button.
  struct {
    const char* what;
    std::vector<PlayerEvent> events;
    // A release must come from the hand that pressed. In the last case the lost focus ends what
    // Space held, while the controller, which does not depend on the focus, keeps the right button
    // until the Poll at 40 ms shows it let go.
    Inputs input;
  } cases[] = {
      {"Space held", {KeyDown(Key::Space), KeyUp(Key::Space)}, {"down L", "up L"}},
      {"Enter held", {KeyDown(Key::Enter), KeyUp(Key::Enter)}, {"down R", "up R"}},
      {"Space's repeats",
       {KeyDown(Key::Space),
        {.kind = Kind::Key, .key = Key::Space, .repeat = true},
        KeyUp(Key::Space)},
       {"down L", "up L"}},
      {"Space while the mouse holds the left button: up at the last release",
       {Press(button::kLeft), KeyDown(Key::Space), Release(button::kLeft), KeyUp(Key::Space)},
       {"to 10,20", "down L", "down L", "up L"}},
      {"the mouse let go after Space",
       {KeyDown(Key::Space), Press(button::kLeft), KeyUp(Key::Space), Release(button::kLeft)},
       {"down L", "to 10,20", "down L", "up L"}},
      {"Enter while the controller's B holds the right button",
       {Poll(10, pad::kB), At(20, KeyDown(Key::Enter)), Poll(30), At(40, KeyUp(Key::Enter))},
       {"down R", "down R", "up R"}},
      {"Space while the left is held and Enter: each its own",
       {Press(button::kLeft), KeyDown(Key::Enter), KeyDown(Key::Space), KeyUp(Key::Enter),
        Release(button::kLeft), KeyUp(Key::Space)},
       {"to 10,20", "down L", "down R", "down L", "up R", "up L"}},
      {"Alt+Enter is fullscreen, Ctrl+Space the desktop's",
       {KeyDown(Key::Enter, mod::kAlt), KeyDown(Key::Space, mod::kCtrl)},
       {}},
      {"Space while paused is not the game's", {KeyDown(Key::P), KeyDown(Key::Space)}, {"pause"}},
      {"Space on the card closes it alone",
       {KeyDown(Key::F1), KeyDown(Key::Space), KeyUp(Key::Space)},
       {"pause", "resume"}},
      {"a lost focus lets the keys' buttons go, not the controller's",
       {Poll(10, pad::kB), At(20, KeyDown(Key::Space)), At(30, Plain(Kind::FocusLost)), Poll(40)},
       {"down R", "down L", "up L", "up R"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlayFrom(WithPad(), c.events).played.input, c.input) << c.what;
  }
  // They need no capture, and work while the mouse is released, as the controller does.
  PlayerState released = WithPad();
  // The mouse's own clicks would in this state ask for the capture and send nothing. The steps
  // below show that the keys and the controller are not held to that.
  released.mouse = MouseMode::Released;
  const Steered r = PlayFrom(released, {At(5, KeyDown(Key::Space)), Poll(10, pad::kB),
                                        Poll(20, 0, 1, 0), Poll(120, 0, 1, 0)});
  // Space is not let go in this test, so there is no "up L". The right button goes up at 20 ms
  // because that Poll no longer has B in it.
  EXPECT_EQ(r.played.input, (Inputs{"down L", "down R", "up R"}));
  // The stick is pushed from 20 to 120 ms, a tenth of a second at 640 pixels a second.
  EXPECT_EQ(r.across, 64);
  // Checked for every step, as a request in the middle would not show in the final state.
  for (const PlayerStep& step : r.played.steps) EXPECT_FALSE(step.tasks.capture);
  // The mouse's own motion takes over at once: the followed mouse goes to the pointer.
  const Steered taken =
      PlayFrom(WithPad(),
               {Poll(10, 0, 1, 0), Poll(110, 0, 1, 0), {.kind = Kind::Motion, .x = 300, .y = 80}});
  // The stick's motion is in the sum and not in this list, so the one word left is the pointer's
  // place. It is sent as the place itself and not as a distance, and nothing the stick has done is
  // added to it.
  EXPECT_EQ(taken.played.input, (Inputs{"to 300,80"}));
}

TEST(PadRulesTest, YTurnsTheWindowsCardToTheControllersPageWhileOneIsConnected) {
  struct {
    const char* what;
    HostKind host;
    // Whether a controller is connected at the start. The second page exists for the controller's
    // sake, so without one the card opens on the keys' page and the next F1 shuts it.
    bool pad;
    std::vector<PlayerEvent> events;
    // One word for each event, with the Polls that let go included, so a repeated word shows that
    // a release turns nothing. Y goes through both pages before it closes: from the controller's
    // page to the keys' and shut, or from the keys' page, opened by F1, to the controller's and
    // shut.
    std::vector<std::string> pages;  // after each event: "keys", "controller", "closed"
  } cases[] = {
      {"F1 opens and closes it",
       HostKind::Window,
       true,
       {KeyDown(Key::F1), KeyDown(Key::F1)},
       {"keys", "closed"}},
      {"Y after F1 turns the page, then closes it",
       HostKind::Window,
       true,
       {KeyDown(Key::F1), Poll(10, pad::kY), Poll(20), Poll(30, pad::kY)},
       {"keys", "controller", "controller", "closed"}},
      {"F1 closes it at the controller's page",
       HostKind::Window,
       true,
       {Poll(10, pad::kY), At(20, KeyDown(Key::F1))},
       {"controller", "closed"}},
      {"Y opens at the controller's page",
       HostKind::Window,
       true,
       {Poll(10, pad::kY), Poll(20), Poll(30, pad::kY), Poll(40), Poll(50, pad::kY)},
       {"controller", "controller", "keys", "keys", "closed"}},
      {"a click closes it at once",
       HostKind::Window,
       true,
       {KeyDown(Key::F1), Press(button::kLeft)},
       {"keys", "closed"}},
      {"pulled out: the keys' page",
       HostKind::Window,
       true,
       {Poll(10, pad::kY), At(20, Plain(Kind::PadRemoved)), KeyDown(Key::F1)},
       {"controller", "keys", "closed"}},
      {"without a controller, one page",
       HostKind::Window,
       false,
       {KeyDown(Key::F1), KeyDown(Key::F1)},
       {"keys", "closed"}},
      {"the page lays out one card",
       HostKind::Page,
       true,
       {Poll(10, pad::kY), Poll(20), Poll(30, pad::kY)},
       {"keys", "keys", "closed"}},
  };
  for (const auto& c : cases) {
    // A window without a controller starts from the plain running state; connecting one and
    // pulling it out again would test another case.
    PlayerState s = c.pad ? WithPad(c.host) : Running(c.host);
    std::vector<std::string> pages;
    for (const PlayerEvent& e : c.events) {
      const PlayerStep step = Next(s, e);
      // A page turned while the card stays open needs the task as well, or the host would go on
      // showing the old page. Checked in this direction: where the card or its page has changed,
      // the task must be set.
      if (step.state.card != s.card || step.state.cardPage != s.cardPage) {
        EXPECT_TRUE(step.tasks.cardChanged) << c.what;
      }
      // Has to come after the comparison above, which needs the state before the step.
      s = step.state;
      pages.emplace_back(!s.card                                         ? "closed"
                         : s.cardPage == hosts::realtime::CardPage::Keys ? "keys"
                                                                         : "controller");
    }
    EXPECT_EQ(pages, c.pages) << c.what;
  }
}

/// How many things the host offers between two programs.
PlayerEvent Offers(int n) {
  // The host reports a number and keeps for itself what the things are; the rules know them by
  // their index, and an offer of 0 means that there is nothing to choose.
  return {.kind = Kind::Choices, .value = n};
}

/// The choice in short: the one chosen, "unshown" when the host shows none, then the tasks
/// ("changed", "press", "card").
std::string ChoiceOf(const PlayerStep& step) {
  // The index is written even when no choice is shown, since the state keeps it: with the
  // controller pulled out at 1 the text is "1 unshown changed", and it is 1 again when the
  // controller comes back.
  std::string out = std::to_string(step.state.choice);
  if (!hosts::realtime::ChoiceShown(step.state)) out += " unshown";
  if (step.tasks.choiceChanged) out += " changed";
  if (step.tasks.pressChoice) out += " press";
  if (step.tasks.cardChanged) out += " card";
  return out;
}

TEST(PadRulesTest, BetweenTwoProgramsTheDPadChoosesAmongWhatTheHostOffersAndAPresses) {
  // The page's program has ended with a controller connected: its closing notice, and the first
  // of what it offers (Fly again) chosen once it tells how many there are.
  const PlayerStep end = Next(WithPad(HostKind::Page), Plain(Kind::End));
  // Ended with a controller connected, which is what makes the page speak of A and the D-pad. This
  // state is also the start of each case below.
  EXPECT_EQ(end.notices.at(0).text, "A flies again, the D-pad goes to the logbook's flights");
  EXPECT_TRUE(Next(WithPad(), Plain(Kind::End)).notices.empty());  // the window has no buttons
  EXPECT_EQ(ChoiceOf(end), "0 unshown");                           // nothing offered yet
  // An offer that grows leaves the choice alone and still reports a change, so the host can draw
  // it again. One that shrinks pulls the choice to its last: 2 among four becomes 1 when two are
  // left, and none left gives 0, unshown.
  struct {
    const char* what;
    std::vector<PlayerEvent> events;
    // "changed" marks the steps after which the host has to draw the choice anew. Down at the last
    // one leaves it out, as does a held D-pad: one press is one step, and there are no repeats
    // here as there are none in the logbook.
    std::vector<std::string> after;  // ChoiceOf each step
  } cases[] = {
      {"three offered: the first shown", {Offers(3)}, {"0 changed"}},
      {"down and up",
       {Offers(3), Poll(10, pad::kDown), Poll(20), Poll(30, pad::kUp)},
       {"0 changed", "1 changed", "1", "0 changed"}},
      {"right and left as down and up",
       {Offers(3), Poll(10, pad::kRight), Poll(20, pad::kRight | pad::kLeft)},
       {"0 changed", "1 changed", "0 changed"}},
      {"never past the last, nor the first",
       {Offers(2), Poll(10, pad::kDown), Poll(20), Poll(30, pad::kDown), Poll(40),
        Poll(50, pad::kUp), Poll(60), Poll(70, pad::kUp)},
       {"0 changed", "1 changed", "1", "1", "1", "0 changed", "0", "0"}},
      {"held: one step a press",
       {Offers(3), Poll(10, pad::kDown), Poll(500, pad::kDown), Poll(1000, pad::kDown)},
       {"0 changed", "1 changed", "1", "1"}},
      {"A presses the one chosen, the trigger too",
       {Offers(3), Poll(10, pad::kDown), Poll(20, pad::kA), Poll(30), Poll(40, 0, 0, 0, 1)},
       {"0 changed", "1 changed", "1 press", "1", "1 press"}},
      {"nothing offered: nothing chosen, nothing pressed",
       {Poll(10, pad::kDown), Poll(20, pad::kA)},
       {"0 unshown", "0 unshown"}},
      {"B, Start and the stick choose nothing",
       {Offers(3), Poll(10, pad::kB | pad::kStart, 1, 1)},
       {"0 changed", "0"}},
      {"the offer grows: the choice stays",
       {Offers(2), Poll(10, pad::kDown), Poll(20), Offers(5)},
       {"0 changed", "1 changed", "1", "1 changed"}},
      {"the offer shrinks below it: the last chosen",
       {Offers(4), Poll(10, pad::kDown), Poll(20), Poll(30, pad::kDown), Offers(2)},
       {"0 changed", "1 changed", "1", "2 changed", "1 changed"}},
      {"none offered any more: none shown",
       {Offers(3), Poll(10, pad::kDown), Offers(0)},
       {"0 changed", "1 changed", "0 unshown changed"}},
      {"Y opens the card and A closes it alone",
       {Offers(3), Poll(10, pad::kY), Poll(20), Poll(30, pad::kA), Poll(40), Poll(50, pad::kA)},
       {"0 changed", "0 card", "0", "0 card", "0", "0 press"}},
      {"on the card the D-pad chooses nothing",
       {Offers(3), Poll(10, pad::kY), Poll(20, pad::kDown)},
       {"0 changed", "0 card", "0"}},
      {"pulled out: none shown; in again: shown",
       {Offers(3), Poll(10, pad::kDown), Plain(Kind::PadRemoved), Plain(Kind::PadAdded)},
       {"0 changed", "1 changed", "1 unshown changed", "1 changed"}},
      {"the next program's end chooses the first again",
       {Offers(3), Poll(10, pad::kDown), Plain(Kind::Begin), Plain(Kind::End)},
       {"0 changed", "1 changed", "1 unshown changed", "0 changed"}},
  };
  for (const auto& c : cases) {
    PlayerState s = end.state;
    std::vector<std::string> after;
    for (const PlayerEvent& e : c.events) {
      const PlayerStep step = Next(s, e);
      // Choosing happens between programs, so no step may send the machine anything. The exception
      // is a step that starts or ends a program, since a Begin sends the speed.
      if (s.running == step.state.running) {
        EXPECT_TRUE(step.input.empty()) << c.what;
      }
      s = step.state;
      after.push_back(ChoiceOf(step));
    }
    EXPECT_EQ(after, c.after) << c.what;
  }
  // While a program runs the D-pad steers and A fires, what the host offers or not; the window,
  // which offers nothing, chooses nothing at its closing notice.
  PlayerState offering = Next(WithPad(HostKind::Page), Offers(3)).state;
  // Two states in which the choice must not move, for different reasons: in the first a program is
  // running, in the second the host is the window and has told of no offer.
  for (const PlayerState& s : {offering, Next(WithPad(), Plain(Kind::End)).state}) {
    for (const std::uint16_t b : {pad::kDown, pad::kA}) {
      const PlayerStep step = Next(s, Poll(10, b));
      EXPECT_EQ(step.state.choice, 0);
      EXPECT_FALSE(step.tasks.pressChoice);
      EXPECT_FALSE(step.tasks.choiceChanged);
      // The same two buttons do reach the machine while a program runs, as a step down and as
      // "down L", and do not when none runs. Without this line the test would pass if the rules
      // ignored the buttons altogether.
      EXPECT_EQ(step.input.empty(), !s.running);
    }
  }
}

/// The window's logbook in short: "open N" (the row chosen) or "shut", then the tasks.
std::string LogbookOf(const PlayerStep& step) {
  // The row is left out once the logbook is shut, so a case reads "shut watch" and not which game
  // was watched; the row stands in the step before it. Input to the machine is reduced to the one
  // word, as the cases need to know whether there was any.
  std::string out =
      step.state.logbook ? "open " + std::to_string(step.state.logbookChoice) : "shut";
  if (step.tasks.watch) out += " watch";
  if (step.tasks.dismiss) out += " dismiss";
  if (!step.input.empty()) out += " input";
  return out;
}

TEST(PadRulesTest, TheWindowsLogbookIsTheControllersAsThePagesButtonsAre) {
  // The window's program has ended with a controller connected: its closing screen, the logbook
  // listing three games.
  PlayerState closing = Next(WithPad(), Plain(Kind::End)).state;
  // Set by hand in place of the host's report of its rows. At the closing screen this is what
  // gives the D-pad a list to open.
  closing.logbookRows = 3;
  PlayerState title = WithPad();
  // With the game still running at its title, L both opens the logbook and pauses the machine.
  // That is why closing it again in the last case gives "shut input": the input is the resume.
  title.place = Place::Title;
  title.logbookRows = 3;
  title = Next(title, KeyDown(Key::L)).state;  // the logbook at the title
  // The same closing screen with no games to list. The logbook opens all the same, the choice
  // stays at 0, and A neither watches nor shuts it.
  PlayerState empty = closing;
  empty.logbookRows = 0;
  // The D-pad's first press, whichever way it goes, opens the logbook and chooses the first game
  // without moving on from it. The next press moves, one row for each, and stops at 2 with three
  // games. The empty Polls between are needed, as a button held is not pressed again.
  struct {
    const char* what;
    PlayerState from;
    std::vector<PlayerEvent> events;
    // The releases are listed too. After B has shut the logbook, its release gives a plain "shut",
    // and it takes a new press, here of A, to be done with the closing screen, so one press does
    // not do both.
    std::vector<std::string> after;  // LogbookOf each step
  } cases[] = {
      {"the D-pad opens it at the closing screen, the first game chosen",
       closing,
       {Poll(10, pad::kDown)},
       {"open 0"}},
      {"then the D-pad chooses, within the games",
       closing,
       {Poll(10, pad::kRight), Poll(20), Poll(30, pad::kDown), Poll(40), Poll(50, pad::kDown),
        Poll(60), Poll(70, pad::kDown), Poll(80), Poll(90, pad::kUp)},
       {"open 0", "open 0", "open 1", "open 1", "open 2", "open 2", "open 2", "open 2", "open 1"}},
      {"A watches the one chosen, the trigger too",
       closing,
       {Poll(10, pad::kDown), Poll(20), Poll(30, pad::kDown), Poll(40, pad::kA)},
       {"open 0", "open 0", "open 1", "shut watch"}},
      {"the trigger watches too",
       closing,
       {Poll(10, pad::kUp), Poll(20, 0, 0, 0, 1)},
       {"open 0", "shut watch"}},
      {"B closes it; then A is done with the closing screen",
       closing,
       {Poll(10, pad::kDown), Poll(20, pad::kB), Poll(30), Poll(40, pad::kA)},
       {"open 0", "shut", "shut", "shut dismiss"}},
      {"any other button is done with the closing screen",
       closing,
       {Poll(10, pad::kStart)},
       {"shut dismiss"}},
      {"A at the closing screen too", closing, {Poll(10, pad::kA)}, {"shut dismiss"}},
      {"an empty logbook: nothing to choose or watch",
       empty,
       {Poll(10, pad::kLeft), Poll(20, pad::kDown), Poll(30, pad::kA)},
       {"open 0", "open 0", "open 0"}},
      {"at the title the D-pad chooses and steers nothing, B closes it",
       title,
       {Poll(10, pad::kDown), Poll(300, pad::kDown), Poll(310), Poll(320, pad::kB)},
       {"open 1", "open 1", "open 1", "shut input"}},
  };
  for (const auto& c : cases) {
    PlayerState s = c.from;
    std::vector<std::string> after;
    for (const PlayerEvent& e : c.events) {
      // Each case carries its own starting state, copied here, so the three prepared ones can
      // serve several cases. The last step at the title also shows that the D-pad held for 290 ms
      // moved no mouse: its words have no "input" until the logbook is shut.
      const PlayerStep step = Next(s, e);
      s = step.state;
      after.push_back(LogbookOf(step));
    }
    EXPECT_EQ(after, c.after) << c.what;
  }
}

TEST(PadRulesTest, AControllerComingOrGoingIsSaidAndPollsAreAskedForWhileItSteers) {
  const PlayerStep added = Next(Running(), Plain(Kind::PadAdded));
  EXPECT_EQ(added.notices.at(0).text, "Controller connected: Y shows how to fly with it");
  EXPECT_EQ(Next(added.state, Plain(Kind::PadRemoved)).notices.at(0).text, "Controller removed");
  // A removal without a controller known to the state is passed over in silence, so a host may
  // report one without having to check first.
  EXPECT_TRUE(Next(Running(), Plain(Kind::PadRemoved)).notices.empty());  // none was there
  // The words that name a key name the controller's too while one is connected.
  EXPECT_EQ(Next(added.state, Plain(Kind::TitleMenu)).notices.at(0).text, "F1 or Y: how to fly");
  // The state goes into the pause without a controller's button having been pressed; being
  // connected is enough for its names to be told beside the keys'.
  EXPECT_EQ(Next(added.state, KeyDown(Key::P)).notices.at(0).text, "Paused: P or Start resumes");
  EXPECT_EQ(Next(added.state, Plain(Kind::Hidden)).notices.at(0).text,
            "Paused while minimised: a click, a key or a button resumes");
  using hosts::realtime::WantsPolls;
  // The question is whether time alone can change something. At rest it cannot, so the host need
  // not wake up for the controller.
  EXPECT_FALSE(WantsPolls(WithPad()));
  // A held button waits for its release, which is a change and not a matter of time, and a stick
  // at (0.1, 0.1) is 0.14 from the middle and inside the dead zone.
  EXPECT_FALSE(WantsPolls(Next(WithPad(), Poll(10, pad::kA, 0.1, 0.1)).state));
  EXPECT_TRUE(WantsPolls(Next(WithPad(), Poll(10, 0, 0.5, 0)).state));
  EXPECT_TRUE(WantsPolls(Next(WithPad(), Poll(10, pad::kLeft)).state));
  // Back moves nothing, but its second is running and ends at a Poll, so the Polls are wanted. On
  // the next lines the Esc has been sent at 1010 ms, and although Back is still held nothing is
  // left to wait for.
  EXPECT_TRUE(WantsPolls(Next(WithPad(), Poll(10, pad::kBack)).state));
  EXPECT_FALSE(
      WantsPolls(Next(Next(WithPad(), Poll(10, pad::kBack)).state, Poll(1010, pad::kBack)).state));
  // No controller is connected here. An arrow key held down steers by the same Polls, so it asks
  // for them on its own.
  EXPECT_TRUE(WantsPolls(Next(Running(), KeyDown(Key::Down)).state));
  // Two controllers as one: both's buttons, the stick pushed further, the trigger pulled further.
  const hosts::realtime::PadState one{.buttons = pad::kA, .stickX = 0.3, .trigger = 0.2};
  const hosts::realtime::PadState two{.buttons = pad::kB, .stickY = -0.5, .trigger = 0.1};
  // The stick is taken whole from the one pushed further: 0.5 beats 0.3, and the answer has 0
  // across, not 0.3. Mixing the directions would make a slant that neither player pushed. The
  // buttons are joined and the trigger is the larger, 0.2, which need not come from the same
  // controller as the stick.
  EXPECT_EQ(hosts::realtime::Combined(one, two),
            (hosts::realtime::PadState{
                .buttons = pad::kA | pad::kB, .stickX = 0, .stickY = -0.5, .trigger = 0.2}));
}

}  // namespace
