// The take-off: waits for the right button with the idle tune playing, prompts a hesitating
// player, plays the engine's run-up and sets up a new game for the sorties.
#include "game/flow/takeoff.h"

#include <string_view>

#include "game/combat/sortie.h"
#include "game/flow/game_state.h"
#include "game/flow/phases.h"
#include "game/flow/program.h"
#include "game/mouse/mouse_calls.h"
#include "platform/display.h"
#include "platform/event_trap.h"
#include "platform/machine.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace flow {

using platform::PollEvents;

namespace {

constexpr int kPromptRow = 16;
constexpr int kPromptColumn = 25;
constexpr std::string_view kPrompt = "PRESS RIGHT MOUSE BUTTON FOR TAKEOFF";
constexpr std::string_view kPromptEraser = "                                     ";  // 37 blanks
static_assert(kPromptEraser.size() == 37);

// The prompt is printed while the last reading lies strictly between these (seconds after BEGIN).
constexpr float kPromptFrom = 4;
constexpr float kPromptUntil = 5;

// The whole game's flight range for the hidden mouse (pixels).
constexpr int kFlightLeft = 88;
constexpr int kFlightTop = 8;
constexpr int kFlightRight = 542;
constexpr int kFlightBottom = 127;

constexpr std::int16_t kFirstSpawnOffset = 20;
constexpr float kFirstPassSeconds = 20;
constexpr std::int16_t kSettleSeconds = 3;

// The run-up: a rising sweep whose tones shorten to a floor (Hz, clock ticks).
constexpr int kRunUpFromHz = 70;
constexpr int kRunUpToHz = 250;
constexpr float kRunUpFirstTicks = 3.4f;
constexpr float kRunUpShortestTicks = 0.5f;
constexpr float kRunUpTicksStep = -0.1f;

void SetUpGame() {
  platform::Locate(kPromptRow, kPromptColumn);
  PollEvents();
  platform::PrintText(kPromptEraser, false);
  PollEvents();
  platform::musicTrap.Off();
  PollEvents();
  mouse::MouseLimit(kFlightLeft, kFlightTop, kFlightRight, kFlightBottom);
  PollEvents();
  game.spawnOffset = kFirstSpawnOffset;
  PollEvents();
  game.passSeconds = kFirstPassSeconds;
  PollEvents();
  game.lockedOn = 0;
  PollEvents();
  game.score = 0;
  PollEvents();
  platform::musicTrap.Bind(combat::DroneRefill, "DroneRefill", kMusicThreshold);
  PollEvents();
  platform::musicTrap.On();
  PollEvents();
  platform::PlayMusic("MB ML XdroneTune;");
  PollEvents();
  Delay(kSettleSeconds);
  PollEvents();
}

}  // namespace

void TakeOff() {
  platform::EnterPhase(flow::phase::kTakeOff);
  // Until the loop has read the clock, `now` holds a reading from before BEGIN (0.0 in the first
  // game), which the comparison across midnight would take for one after it.
  bool readSinceBegin = false;
  for (;;) {
    mouse::MouseRead(game.leftDown, game.rightDown, game.mouseX, game.mouseY);
    PollEvents();
    if (game.rightDown == -1) {
      EngineRunUp();
      PollEvents();
    }
    // `now` is still the previous iteration's reading here. Measured across midnight, so a
    // BEGIN just before it still gets its prompt.
    const float sinceBegin = platform::ElapsedSeconds(game.passStart, game.now);
    if (readSinceBegin && sinceBegin > kPromptFrom && sinceBegin < kPromptUntil) {
      platform::Locate(kPromptRow, kPromptColumn);
      PollEvents();
      platform::PrintText(kPrompt, false);
      PollEvents();
    }
    game.now = platform::TimerSeconds();
    PollEvents();
    readSinceBegin = true;
    if (game.rightDown == -1) break;
  }
  SetUpGame();
}

void EngineRunUp() {
  platform::EnterPhase(flow::phase::kEngineRunUp);
  platform::Tone(40, 0);
  PollEvents();
  float ticks = kRunUpFirstTicks;
  PollEvents();
  for (int hz = kRunUpFromHz; hz <= kRunUpToHz; ++hz) {
    if (ticks < kRunUpShortestTicks) {
      ticks = kRunUpShortestTicks;
      PollEvents();
    }
    platform::Tone(hz, ticks);
    PollEvents();
    ticks = ticks + kRunUpTicksStep;
    PollEvents();
  }
}

}  // namespace flow
