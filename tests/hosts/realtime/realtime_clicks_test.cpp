// The click rule of the real-time hosts: a click between two mouse reads is held down for the
// next read only, presses meanwhile merge into it, nothing queues, a release after a read has
// seen the click is taken at once (firing ends with the clicks), and the buttons are apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/realtime/clicks.h"
#include "platform/mouse_driver.h"

namespace {

using hosts::realtime::ButtonIndex;
using hosts::realtime::Clicks;
namespace button = platform::button;

/// The driver's buttons as the clicks leave them, and every change.
struct Driver {
  int buttons = 0;
  std::string changes;  // "L+" left went down, "R-" right went up, ...
  Clicks clicks{[this](int bit, bool down) {
    buttons = down ? buttons | bit : buttons & ~bit;
    changes += std::string(bit == button::kLeft    ? "L"
                           : bit == button::kRight ? "R"
                                                   : "M") +
               (down ? "+" : "-");
  }};

  /// Plays `steps`: P/p the left button pressed/released, Q/q the right one, r a mouse read
  /// (spaces are for the reader). Returns what the reads saw of the left button: X down, - up.
  std::string Play(const std::string& steps) {
    std::string seen;
    for (const char s : steps) {
      switch (s) {
        case 'P':
          clicks.Press(button::kLeft);
          break;
        case 'p':
          clicks.Release(button::kLeft);
          break;
        case 'Q':
          clicks.Press(button::kRight);
          break;
        case 'q':
          clicks.Release(button::kRight);
          break;
        case 'r':
          clicks.BeforeMouseRead();
          seen += (buttons & button::kLeft) != 0 ? 'X' : '-';
          break;
        default:
          break;
      }
    }
    return seen;
  }
};

TEST(ClicksTest, EachTimelineGivesTheReadsAndDriverChangesOfTheRule) {
  struct {
    const char* what;
    const char* steps;
    const char* seen;     // by the reads, of the left button
    const char* changes;  // of the driver
  } cases[] = {
      {"press and release in one read gap: held for the next read only", "r Pp r r r", "-X--",
       "L+L-"},
      {"a click held across reads goes up at its release", "r P r r p r", "-XX-", "L+L-"},
      {"held fire: down for every read until the release", "P r r r r r p r", "XXXXX-", "L+L-"},
      {"presses between two reads merge into one click", "r PpPpPpPp r r", "-X-", "L+L-"},
      {"a press while the held click waits for its read merges into it", "Pp P r p r", "X-",
       "L+L-"},
      {"a release after a read saw the click is taken at once", "Pp r Pp r", "X-", "L+L-"},
      {"a release with nothing down changes nothing", "p r p r", "--", ""},
      {"a second press of a held button changes nothing", "P P r p r", "X-", "L+L-"},
      {"no reads at all: the click stays held until one sees it", "Pp Pp Pp", "", "L+"},
      {"the right button is a button of its own", "Q P r q p r r", "X--", "R+L+R-L-"},
      {"a right click in a read gap is held as a left one is", "Qq r r", "--", "R+R-"},
  };
  for (const auto& c : cases) {
    Driver driver;
    EXPECT_EQ(driver.Play(c.steps), c.seen) << c.what;
    EXPECT_EQ(driver.changes, c.changes) << c.what;
  }
}

TEST(ClicksTest, ABurstOfTwoHundredClicksEndsTheFiringWithTheLastClick) {
  Driver driver;
  // Two hundred quick clicks, the program reading the mouse after every third press or release.
  std::string steps;
  for (int i = 0; i < 200; ++i) {
    steps += "Pp";
    if (i % 3 == 2) steps += 'r';
  }
  const std::string during = driver.Play(steps);
  int presses = 0;
  for (std::size_t at = driver.changes.find("L+"); at != std::string::npos;
       at = driver.changes.find("L+", at + 2))
    ++presses;
  const std::string after = driver.Play("r r r");
  EXPECT_NE(during.find('X'), std::string::npos) << "the clicks fired";
  EXPECT_LE(presses, static_cast<int>(during.size()) + 1) << "nothing queued: a press a read";
  EXPECT_EQ(after.substr(1), "--") << "no read after the next one sees the button down";
  EXPECT_EQ(driver.buttons, 0);
  EXPECT_EQ(driver.changes.substr(driver.changes.size() - 2), "L-");
}

TEST(ClicksTest, OnlyTheThreeButtonBitsAreButtons) {
  struct {
    int bit, index;
  } cases[] = {{button::kLeft, 0},
               {button::kRight, 1},
               {button::kMiddle, 2},
               {0, -1},
               {8, -1},
               {button::kLeft | button::kRight, -1}};
  for (const auto& c : cases) EXPECT_EQ(ButtonIndex(c.bit), c.index) << c.bit;
  Driver driver;
  driver.clicks.Press(8);
  driver.clicks.Press(button::kLeft | button::kRight);
  driver.clicks.Release(-1);
  EXPECT_EQ(driver.changes, "");
  EXPECT_FALSE(driver.clicks.down(8));
}

}  // namespace
