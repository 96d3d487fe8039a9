// korvelin-sim's --text-screen: the screen the run ended on as the window prints it (the closing
// notice, the message for a missing mouse), the same rows as the final snapshot's without the
// empty ones at the end; empty after the graphics screen; a file it cannot write is one line and
// status 1.
#include <gtest/gtest.h>

#include <string>

#include "sim_folder.h"

namespace {

using testing_support::ReadFile;

class TextScreenOptionTest : public testing_support::SimFolderTest {};

TEST_F(TextScreenOptionTest, TheScreenTheRunEndedOnAsTheWindowPrintsIt) {
  struct {
    const char* what;
    std::string args, script;
    const char* says;  // on the screen, or "" for none
  } cases[] = {
      {"the closing notice", "--limit 20", "1 key esc\n", "Fly again soon."},
      {"no mouse", "--no-mouse", "", "MOUSE NOT INSTALLED"},
      {"stopped on the title panel", "--limit 5", "", ""},
  };
  for (const auto& c : cases) {
    const std::string file = (dir / "screen.txt").string();
    const auto run = Sim(c.args + " --text-screen " + file, c.script);
    ASSERT_EQ(run.status, 0) << c.what << ": " << run.err;
    const std::string text = ReadFile(file);
    if (*c.says == '\0') {
      EXPECT_EQ(text, "") << c.what << ": the graphics screen";
      continue;
    }
    EXPECT_NE(text.find(c.says), std::string::npos) << c.what << ": " << text;
    const std::string snapshot = ReadFile(dir / "final.txt");
    EXPECT_EQ(snapshot.rfind(text, 0), 0u) << c.what << ": the snapshot's rows";
    EXPECT_EQ(snapshot.find_first_not_of('\n', text.size()), std::string::npos)
        << c.what << ": only empty rows after them";
    EXPECT_NE(text.substr(text.size() - 2), "\n\n") << c.what << ": no empty row at the end";
  }
}

TEST_F(TextScreenOptionTest, AFileItCannotWriteIsOneLineAndStatusOne) {
  const auto run = Sim("--no-mouse --text-screen " + (dir / "no" / "such" / "screen.txt").string());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("screen.txt"), std::string::npos) << run.err;
}

}  // namespace
