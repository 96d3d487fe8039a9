/*
 * Ends the program from wherever it was running. ClosingScreen first silences whatever could
 * interrupt it, then switches to the text screen and prints the notice line by line. It is bound
 * as a handler as well as called directly, so it relies on no particular phase.
 */
#include "game/flow/closing.h"

#include "game/flow/phases.h"
#include "platform/display.h"
#include "platform/event_trap.h"
#include "platform/machine.h"
#include "platform/sound.h"

namespace flow {

using platform::PollEvents;

// Lines 2-3 and 9-12 are paragraphs, 5-7 a block indented by five, 14 a parting line.
const std::array<std::string_view, 15> kClosingNotice{
    "",
    "KORVELIN has landed. Thank you for flying with us today, commander:",
    "your jet is back in the hangar and the ground crew is on it.",
    "",
    "     Evaders run from the mouse and are worth 50 points.",
    "     Attackers close in on the sight and are worth 75.",
    "     Keep the left button down and lead your target.",
    "",
    "Every picture you saw was drawn at start-up with lines, circles",
    "and fills, and every sound came from one small tone generator",
    "playing a queue of notes. Nothing was read from or written to",
    "a file during your flight.",
    "",
    "     Fly again soon.",
    "",
};

void ClosingScreen() {
  platform::EnterPhase(flow::phase::kClosingScreen);
  platform::CloseHandlerBegun();  // closing the window now would only start this again
  // Esc is bound to this same function, so its trap goes off before the first PollEvents here.
  platform::escapeTrap.Off();
  PollEvents();
  platform::secondTrap.Off();
  PollEvents();
  platform::Tone(40, 0);
  PollEvents();
  platform::SetTextScreen();
  PollEvents();
  platform::ClearScreen();
  PollEvents();
  for (std::string_view line : kClosingNotice) {
    // Empty entries are printed too, and give the blank rows between paragraphs.
    platform::PrintText(line, true);
    PollEvents();
  }
  platform::EndProgram(0);
}

}  // namespace flow
