// Which flights a real-time host refuses to replay, and in what words: one that does not read
// (the reader's line-numbered message) and one with no timed line; every other one is replayed.
// And where a replay nobody sees stops: just past the end line, or a bounded run past the last
// input when the end line or a result line claims a moment far past it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "hosts/flight/reader.h"
#include "hosts/flight/replay_feed.h"

namespace {

TEST(ReplayRefusal, AFlightThatDoesNotReadOrHasNoInputIsRefused) {
  struct {
    const char* what;
    const char* text;
    const char* refusal;
  } cases[] = {
      {"no line at all", "", "it has no timed line"},
      {"only its first lines", "korvelin-script 2\nstart 12:00:00\nmouse on\n",
       "it has no timed line"},
      {"a line that does not read", "korvelin-script 2\n1 fly away\n",
       "script line 2: unknown command 'fly'"},
      {"one timed line", "korvelin-script 2\n1 press left\n", ""},
      {"only its end line", "korvelin-script 2\nstart 12:00:00\n5 end\n", ""},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    EXPECT_EQ(hosts::flight::ReplayRefusal(hosts::flight::ParseScript(in)), c.refusal) << c.what;
  }
}

TEST(UnseenReplayEnd, ABoundedRunPastTheLastInputWhateverTheFlightClaims) {
  using platform::kCyclesPerSecond;
  constexpr platform::Cycles kRunOn = hosts::flight::kLongestUnseenRunOn;
  const std::string head = "korvelin-script 3\nstart 12:00:00\nmouse on\n5 move 250 95\n";
  struct {
    const char* what;
    std::string text;
    platform::Cycles end;
  } cases[] = {
      {"an end line soon after the last input", head + "7 end  # ended=1\n",
       7 * kCyclesPerSecond + 1},
      {"no end line", head, 5 * kCyclesPerSecond + kRunOn},
      {"an end line far past the last input", head + "1000000 end  # ended=1\n",
       5 * kCyclesPerSecond + kRunOn},
      {"a result line far past the last input", head + "1000000 game 1 from 6 score 2125 rated\n",
       5 * kCyclesPerSecond + kRunOn},
      {"a result line soon after it", head + "90 game 1 from 6 score 0 rated\n95 end  # x\n",
       95 * kCyclesPerSecond + 1},
      {"a snapshot and a screenshot far past it", head + "1000000 snap late\n1000001 shot later\n",
       5 * kCyclesPerSecond + kRunOn},
      {"a click far past it: input the replay must reach", head + "1000000 press left\n",
       1000000 * kCyclesPerSecond + kRunOn},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    const hosts::flight::ParsedScript flight = hosts::flight::ParseScript(in);
    ASSERT_FALSE(flight.error) << c.what << ": " << flight.error->Message();
    EXPECT_EQ(hosts::flight::UnseenReplayEnd(flight), c.end) << c.what;
  }
}

}  // namespace
