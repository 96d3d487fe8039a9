/*
 * Runs the game as one endless round of menu, take-off, sorties and rating, after a data reset,
 * start-up and the drawing of the scene. The loop has no exit of its own: the program ends inside
 * a called routine, as NoMouseMessage does. State passes between the phases through the shared
 * game record rather than through arguments.
 */
#include "flow/program.h"

#include "combat/sortie.h"
#include "flow/closing.h"
#include "flow/game.h"
#include "flow/game_state.h"
#include "flow/phases.h"
#include "flow/rating.h"
#include "flow/takeoff.h"
#include "flow/title_menu.h"
#include "mouse/mouse_calls.h"
#include "platform/display.h"
#include "platform/event_trap.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/timer.h"
#include "scene/cockpit.h"
#include "scene/colours.h"
#include "scene/sprites.h"

namespace flow {

using platform::PollEvents;

// Must run before StartUp, since a later reset would wipe the mouse status that StartUp stores.
void ResetProgramData() {
  ResetGameState();
  scene::ResetScene();
}

void StartUp() {
  platform::EnterPhase(flow::phase::kStartUp);
  platform::escapeTrap.SetKey(platform::kScanEsc, 0);
  PollEvents();
  // The handler is bound before the trap is switched on, so Esc cannot fire it with nothing bound.
  platform::escapeTrap.Bind(ClosingScreen, "ClosingScreen");
  platform::SetCloseHandler(ClosingScreen);
  PollEvents();
  platform::escapeTrap.On();
  PollEvents();
  mouse::MouseReset(game.mouseStatus);
  PollEvents();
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
    // Strictly greater: Delay(3) goes on at exactly 3.0 seconds and returns at the first reading
    // above it.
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
  ResetProgramData();
  StartUp();
  // Sprites must exist before TitleMenu, whose OpenPanel puts the panel image on the screen.
  scene::BuildSprites();
  scene::BuildCockpit();
  FirstShowing();
  for (;;) {
    TitleMenu();
    TakeOff();
    combat::SortieLoop();
    Rating();
  }
}

}  // namespace flow
