// The rating: silence, the title panel with the verdict for the score, the BEGIN/EXIT choice and
// the score box reset.
#include "game/flow/rating.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "game/flow/game.h"
#include "game/flow/game_state.h"
#include "game/flow/phases.h"
#include "game/flow/title_menu.h"
#include "platform/display.h"
#include "platform/event_trap.h"
#include "platform/machine.h"
#include "platform/sound.h"

namespace flow {

using platform::PollEvents;

namespace {

struct Verdict {
  int lowestScore;  // the verdict holds from this score up to the next row's
  std::string_view line1;
  std::string_view line2;
};

// Highest first; every text is 19 characters.
constexpr std::array<Verdict, 6> kVerdicts{{
    {2000, " AWESOME SHOOTING  ", "      COLONEL      "},
    {1500, "    OUTSTANDING    ", "      MAJOR        "},
    {1000, "   LOOKING SHARP   ", "      CAPTAIN      "},
    {500, "   GOOD SHOOTING   ", "     LEIUTENANT    "},  // spelled so on the panel, deliberately
    {126, "     NOT BAD       ", "     ROOKIE        "},
    {INT16_MIN, "   GET YOUR EYES   ", "  CHECKED ROOKIE!  "},
}};

constexpr std::string_view kBlankLine = "                   ";  // 19 blanks
constexpr int kVerdictColumn = 31;
constexpr int kScoreBoxRow = 22;
constexpr int kScoreBoxColumn = 35;
constexpr std::string_view kScoreBoxZeros = "   0000000   ";

const Verdict& VerdictFor(std::int16_t score) {
  for (const Verdict& v : kVerdicts)
    if (score >= v.lowestScore) return v;
  return kVerdicts.back();
}

void PrintAt(int row, std::string_view text) {
  platform::Locate(row, kVerdictColumn);
  PollEvents();
  platform::PrintText(text, false);
  PollEvents();
}

}  // namespace

VerdictLines RatingVerdict(int score) {
  const Verdict& v = VerdictFor(static_cast<std::int16_t>(std::clamp(score, INT16_MIN, INT16_MAX)));
  return {v.line1, v.line2};
}

void Rating() {
  platform::EnterPhase(flow::phase::kRating);
  platform::Tone(40, 0);
  PollEvents();
  platform::musicTrap.Off();
  PollEvents();
  const std::int16_t score = game.score;
  PollEvents();
  const Verdict& verdict = VerdictFor(score);
  PollEvents();
  OpenPanel();
  PollEvents();
  PrintAt(7, kBlankLine);
  PrintAt(8, verdict.line1);
  PrintAt(9, kBlankLine);
  PrintAt(10, verdict.line2);
  AwaitPanelChoice();
  PollEvents();
  platform::Locate(kScoreBoxRow, kScoreBoxColumn);
  PollEvents();
  platform::PrintText(kScoreBoxZeros, false);
  PollEvents();
}

}  // namespace flow
