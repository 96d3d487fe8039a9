// The text screen as text: each row without its trailing blanks, its inner and leading blanks
// kept; all 25 rows for a snapshot, and without the empty rows at the end as korvelin prints it.
#include "hosts/common/text_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using hosts::EmptyRowsAtEnd;
using hosts::TextScreen;

/// A blank screen with `rows` written from column 1 (row 1 first).
TextScreen Screen(const std::vector<std::pair<int, std::string>>& rows) {
  TextScreen screen;
  for (auto& row : screen) row.fill(' ');
  for (const auto& [row, text] : rows)
    text.copy(screen[static_cast<std::size_t>(row - 1)].data(), text.size());
  return screen;
}

std::string EmptyRows(int n) {
  return std::string(static_cast<std::size_t>(n), '\n');
}

TEST(TextScreenLines, EachRowWithoutItsTrailingBlanks) {
  const std::string full(80, 'x');
  struct {
    const char* what;
    TextScreen screen;
    std::string kept, dropped;
  } cases[] = {
      {"blank", Screen({}), EmptyRows(25), ""},
      {"one row", Screen({{1, "FLY AGAIN"}}), "FLY AGAIN\n" + EmptyRows(24), "FLY AGAIN\n"},
      {"empty rows between kept", Screen({{2, "A"}, {5, "B"}}), "\nA\n\n\nB\n" + EmptyRows(20),
       "\nA\n\n\nB\n"},
      {"leading and inner blanks kept, trailing ones not", Screen({{1, "   one  two   "}}),
       "   one  two\n" + EmptyRows(24), "   one  two\n"},
      {"a whole row", Screen({{1, full}}), full + "\n" + EmptyRows(24), full + "\n"},
      {"the last row written", Screen({{25, "END"}}), EmptyRows(24) + "END\n",
       EmptyRows(24) + "END\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hosts::TextScreenLines(c.screen, EmptyRowsAtEnd::Kept), c.kept) << c.what;
    EXPECT_EQ(hosts::TextScreenLines(c.screen, EmptyRowsAtEnd::Dropped), c.dropped) << c.what;
  }
}

}  // namespace
