// Which flights a real-time host refuses to replay, and in what words: one that does not read
// (the reader's line-numbered message) and one with no timed line; every other one is replayed.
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

}  // namespace
