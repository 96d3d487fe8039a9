// The title panel: the panel put over the cockpit, the BEGIN/EXIT choice it shares with the
// rating, and the idle tune that plays from BEGIN until the take-off.
#include "game/flow/title_menu.h"

#include <array>
#include <string_view>

#include "game/flow/closing.h"
#include "game/flow/game_state.h"
#include "game/flow/phases.h"
#include "game/flow/program.h"
#include "game/mouse/cursor.h"
#include "game/mouse/mouse_calls.h"
#include "game/scene/sprites.h"
#include "platform/display.h"
#include "platform/event_trap.h"
#include "platform/machine.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace flow {

using platform::PollEvents;

namespace {

// While the panel is open the cursor slides along the strip of the two labels only.
constexpr int kStripLeft = 215;
constexpr int kStripTop = 90;
constexpr int kStripRight = 420;
constexpr int kStripBottom = 99;
constexpr platform::Point kCursorStart{310, 97};  // between the labels

// A click with the cursor's x in this strip, between the labels, is ignored (pixels).
constexpr int kGapLeft = 288;
constexpr int kGapRight = 330;

constexpr int kTitleColumn = 33;
constexpr int kTitleFirstRow = 7;
constexpr std::array<std::string_view, 5> kTitleLines{
    "              ", "   KORVELIN   ", "              ", "  AIR COMBAT  ", " SOLO MISSION ",
};

bool ButtonDown() {
  return game.leftDown == -1 || game.rightDown == -1;
}

}  // namespace

void TitleMenu() {
  platform::EnterPhase(flow::phase::kTitleMenu);
  OpenPanel();
  PollEvents();
  for (int i = 0; i < static_cast<int>(kTitleLines.size()); ++i) {
    platform::Locate(kTitleFirstRow + i, kTitleColumn);
    PollEvents();
    platform::PrintText(kTitleLines[i], false);
    PollEvents();
  }
  AwaitPanelChoice();
  PollEvents();
  game.passStart = platform::TimerSeconds();
  PollEvents();
  platform::musicTrap.Bind(IdleRefill, "IdleRefill", kMusicThreshold);
  PollEvents();
  platform::musicTrap.On();
  PollEvents();
  platform::PlayMusic("MB MN T180 XidleTune;");
  PollEvents();
}

void OpenPanel() {
  platform::EnterPhase(flow::phase::kOpenPanel);
  platform::CaptureImage(scene::kPanelTopLeft, scene::kPanelBottomRight, scene::sprites.underPanel);
  PollEvents();
  platform::PutImage(scene::kPanelTopLeft, scene::sprites.panel, platform::PutMode::Pset);
  PollEvents();
}

void AwaitPanelChoice() {
  platform::EnterPhase(flow::phase::kAwaitPanelChoice);
  mouse::BuildCursor(game.cursorRows, game.cursorHotX, game.cursorHotY);
  PollEvents();
  mouse::PackCursor(game.cursorRows, game.cursorHotX, game.cursorHotY, game.cursorRecord);
  PollEvents();
  mouse::MouseSetCursor(game.cursorRecord);
  PollEvents();
  mouse::MouseShow();
  PollEvents();
  mouse::MouseLimit(kStripLeft, kStripTop, kStripRight, kStripBottom);
  PollEvents();
  mouse::MouseMoveTo(kCursorStart.x, kCursorStart.y);
  PollEvents();
  // Buttons count while held, not as presses: a button held in the gap chooses nothing until
  // the cursor slides onto a label.
  for (;;) {
    mouse::MouseRead(game.leftDown, game.rightDown, game.mouseX, game.mouseY);
    PollEvents();
    if (!ButtonDown()) continue;
    if (game.mouseX >= kGapLeft && game.mouseX <= kGapRight) continue;
    break;
  }
  mouse::MouseHide();
  PollEvents();
  if (game.mouseX > kGapRight) ClosingScreen();
  platform::PutImage(scene::kPanelTopLeft, scene::sprites.underPanel, platform::PutMode::Pset);
  PollEvents();
}

void IdleRefill() {
  platform::PlayMusic("MB XidleTune;");
  PollEvents();
}

}  // namespace flow
