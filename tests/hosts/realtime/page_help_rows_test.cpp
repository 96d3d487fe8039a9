// The page's card as the rows its script lays out: three fields a row, how to fly, the page's
// keys, the keys for the mouse and the controller's part as the card has them (Y in the page's
// words, then what it does after a game), and the touch card saying what every control but Esc
// does, then the touch buttons that do what P and M do.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/realtime/help_card.h"

namespace {

using hosts::realtime::HelpRow;

struct Row {
  std::string card, input, does;
};

std::vector<Row> Rows() {
  std::vector<Row> rows;
  std::istringstream in(hosts::realtime::PageHelpRows());
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f(1);  // a heading's last field is empty
    for (const char c : line) {
      if (c == '\t') {
        f.emplace_back();
      } else {
        f.back().push_back(c);
      }
    }
    EXPECT_EQ(f.size(), 3u) << line;
    if (f.size() == 3) rows.push_back({f[0], f[1], f[2]});
  }
  return rows;
}

std::vector<Row> OnCard(const std::string& card) {
  std::vector<Row> on;
  for (const Row& r : Rows())
    if (r.card == card) on.push_back(r);
  return on;
}

void ExpectTheSame(const std::vector<Row>& rows, std::span<const HelpRow> card, const char* what) {
  ASSERT_EQ(rows.size(), card.size()) << what;
  for (std::size_t i = 0; i < card.size(); ++i) {
    EXPECT_EQ(rows[i].input, card[i].input) << what;
    EXPECT_EQ(rows[i].does, card[i].does) << what;
  }
}

TEST(PageHelpRows, EveryRowIsOnOneOfTheCards) {
  const std::set<std::string> cards = {"fly", "keys", "mousekeys", "pad", "touch"};
  for (const Row& r : Rows()) EXPECT_TRUE(cards.contains(r.card)) << r.card;
}

TEST(PageHelpRows, HowToFlyTheKeysAndTheControllerAreTheCardsOwnRows) {
  ExpectTheSame(OnCard("fly"), hosts::realtime::HowToFly(), "fly");
  ExpectTheSame(OnCard("keys"), hosts::realtime::PageKeys(), "keys");
  ExpectTheSame(OnCard("mousekeys"), hosts::realtime::MouseKeys(), "mousekeys");
  // The page's card is one page: Y opens and closes it; after a game the controller presses the
  // page's buttons.
  const std::span<const HelpRow> controller = hosts::realtime::ControllerRows();
  const std::vector<Row> pad = OnCard("pad");
  ASSERT_EQ(pad.size(), controller.size() + 1);
  ExpectTheSame(std::vector<Row>(pad.begin(), pad.end() - 2),
                controller.first(controller.size() - 1), "pad");
  EXPECT_EQ(pad[pad.size() - 2].input, "Y");
  EXPECT_EQ(pad[pad.size() - 2].does, "this card; Y, A or B closes it");
  EXPECT_EQ(pad.back().input, "After a game");
}

TEST(PageHelpRows, TheTouchCardSaysWhatEveryControlButEscDoesThenPauseAndSound) {
  std::vector<std::string> does;
  for (const HelpRow& r : hosts::realtime::HowToFly())
    if (r.input != "Esc") does.emplace_back(r.does);
  for (const std::string_view key : {"P or Pause", "M or Mute"}) {
    for (const HelpRow& r : hosts::realtime::PageKeys())
      if (r.input == key) does.emplace_back(r.does);
  }
  const std::vector<Row> touch = OnCard("touch");
  ASSERT_EQ(touch.size(), does.size());
  std::set<std::string> inputs;
  for (std::size_t i = 0; i < touch.size(); ++i) {
    EXPECT_EQ(touch[i].does, does[i]) << touch[i].input;
    EXPECT_NE(touch[i].input, "Esc");
    EXPECT_TRUE(inputs.insert(touch[i].input).second) << "one touch for each: " << touch[i].input;
  }
  EXPECT_EQ(touch[touch.size() - 2].input, "PAUSE");
  EXPECT_EQ(touch.back().input, "SOUND");
}

}  // namespace
