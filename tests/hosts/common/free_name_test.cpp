// The first free name of a numbered row: the first number free, the gap a removed file leaves,
// the row's end reached as a refusal, and each name asked once, in order, up to the free one.
#include "hosts/common/free_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Named(int number) {
  return number == 1 ? "shot.png" : "shot-" + std::to_string(number) + ".png";
}

TEST(FirstFreeName, TheFirstNumberNoFileHasUpToTheEndOfTheRow) {
  struct {
    const char* what;
    int most;
    std::set<std::string> taken;
    std::optional<std::string> named;
    int asked;  // names asked of `taken`
  } cases[] = {
      {"none taken: the name without a number", 5, {}, "shot.png", 1},
      {"the first taken", 5, {"shot.png"}, "shot-2.png", 2},
      {"the first three taken", 5, {"shot.png", "shot-2.png", "shot-3.png"}, "shot-4.png", 4},
      {"a gap left by a removed file",
       5,
       {"shot.png", "shot-2.png", "shot-4.png"},
       "shot-3.png",
       3},
      {"only later ones taken", 5, {"shot-2.png", "shot-3.png"}, "shot.png", 1},
      {"the last of the row free", 3, {"shot.png", "shot-2.png"}, "shot-3.png", 3},
      {"the whole row taken", 3, {"shot.png", "shot-2.png", "shot-3.png"}, std::nullopt, 3},
      {"taken past the row's end", 2, {"shot.png", "shot-2.png", "shot-3.png"}, std::nullopt, 2},
      {"a row of one, taken", 1, {"shot.png"}, std::nullopt, 1},
      {"no row at all", 0, {}, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> asked;
    const auto taken = [&](const std::string& name) {
      asked.push_back(name);
      return c.taken.count(name) != 0;
    };
    EXPECT_EQ(hosts::FirstFreeName(c.most, Named, taken), c.named) << c.what;
    ASSERT_EQ(asked.size(), static_cast<std::size_t>(c.asked)) << c.what;
    for (int i = 0; i < c.asked; ++i) EXPECT_EQ(asked[i], Named(i + 1)) << c.what;
  }
}

}  // namespace
