/*
 * Runs the program from reset to exit. Program prepares the traps, mouse and pictures once, then
 * repeats menu, take-off, sorties and rating, which pass their results on through the shared game
 * record. The way out is a call that ends the program from inside a phase or a handler, not a
 * return to Program.
 */
#include "game/flow/program.h"

#include "game/combat/sortie.h"
#include "game/flow/closing.h"
#include "game/flow/game.h"
#include "game/flow/game_state.h"
#include "game/flow/phases.h"
#include "game/flow/rating.h"
#include "game/flow/takeoff.h"
#include "game/flow/title_menu.h"
#include "game/mouse/mouse_calls.h"
#include "game/scene/cockpit.h"
#include "game/scene/colours.h"
#include "game/scene/sprites.h"
#include "platform/display.h"
#include "platform/event_trap.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/timer.h"

namespace flow {

using platform::PollEvents;

void ResetProgramData() {
  ResetGameState();
  scene::ResetScene();
}

void StartUp() {
  platform::EnterPhase(flow::phase::kStartUp);
  platform::escapeTrap.SetKey(platform::kScanEsc, 0);
  PollEvents();
  platform::escapeTrap.Bind(ClosingScreen, "ClosingScreen");
  platform::SetCloseHandler(ClosingScreen);
  PollEvents();
  // Switched on only after the key and the handler are set, so an Esc press finds both in place.
  platform::escapeTrap.On();
  PollEvents();
  mouse::MouseReset(game.mouseStatus);
  PollEvents();
  // NoMouseMessage ends the program, so nothing after StartUp runs with a status of 0.
  if (game.mouseStatus == 0) NoMouseMessage();
}

void NoMouseMessage() {
  platform::EnterPhase(flow::phase::kNoMouseMessage);
  platform::SetTextScreen();
  PollEvents();
  platform::ClearScreen();
  PollEvents();
  platform::Locate(10, 15);
  PollEvents();
  platform::PrintText("SORRY COMMANDER ................ MOUSE NOT INSTALLED", false);
  PollEvents();
  platform::Locate(13, 15);
  PollEvents();
  platform::PrintText("        PLEASE CHECK MOUSE AND MOUSE-DRIVER", false);
  PollEvents();
  platform::Locate(14, 15);
  PollEvents();
  platform::PrintText("            INSTALLATION THEN TRY AGAIN", false);
  PollEvents();
  platform::EndProgram(0);
}

void Delay(std::int16_t seconds) {
  const float start = platform::TimerSeconds();
  PollEvents();
  for (;;) {
    const float later = platform::TimerSeconds();
    PollEvents();
    // The limit itself does not count: Delay(3) returns at the first reading more than 3 seconds
    // after the start.
    if (platform::ElapsedSeconds(start, later) > seconds) return;
  }
}

// The cockpit, drawn on the hidden page, comes into view for three seconds before the menu.
static void FirstShowing() {
  platform::SetGraphicsScreen(0, 0);
  PollEvents();
  platform::SetColours(scene::colour::kForeground, scene::colour::kSkyBlue);
  PollEvents();
  Delay(3);
}

void Program() {
  // Must come before StartUp, which stores the mouse driver's answer in the game record; a later
  // reset would put it back to 0.
  ResetProgramData();
  StartUp();
  scene::BuildSprites();
  scene::BuildCockpit();
  FirstShowing();
  // No break is needed: Rating returns only for BEGIN, and EXIT ends the program in ClosingScreen.
  for (;;) {
    TitleMenu();
    TakeOff();
    combat::SortieLoop();
    Rating();
  }
}

}  // namespace flow
