// GameState's field table: the reset of a new program, the snapshot's "state" and the printer all
// cover every field, in the table's order.
#include "game/flow/game_state.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/flow/program.h"
#include "game_state_printer.h"
#include "hosts/sim/snapshot.h"
#include "machine_fixture.h"

namespace {

using flow::game;
using flow::GameState;

// A value for the i-th field that no other field has and that is not its start value.
void Distinct(std::int16_t& field, int i) {
  field = static_cast<std::int16_t>(-100 - i);
}
void Distinct(float& field, int i) {
  field = static_cast<float>(i) + 0.25f;
}
void Distinct(std::string& field, int i) {
  field = "field " + std::to_string(i);
}
void Distinct(platform::CursorRecord& field, int i) {
  for (size_t b = 0; b < field.size(); ++b) field[b] = static_cast<std::uint8_t>(i + b);
}

/// Sets every field of `state` to its distinct value; returns the field names in table order.
std::vector<std::string> FillEveryField(GameState& state) {
  std::vector<std::string> names;
#define KORVELIN_FILL_FIELD(type, name, meaning)        \
  Distinct(state.name, static_cast<int>(names.size())); \
  names.push_back(#name);
  KORVELIN_GAME_STATE(KORVELIN_FILL_FIELD)
#undef KORVELIN_FILL_FIELD
  return names;
}

using GameStateTest = testing_support::MachineTest;

TEST_F(GameStateTest, ANewProgramStartsWithEveryFieldAtZero) {
  FillEveryField(game);
  ASSERT_NE(game, GameState{});
  flow::ResetProgramData();
  EXPECT_EQ(game, GameState{});
  EXPECT_EQ(game.cursorRows, "");
  EXPECT_EQ(game.cursorRecord, platform::CursorRecord{});
}

TEST_F(GameStateTest, TheSnapshotCarriesEveryFieldUnderItsNameInTableOrder) {
  const std::vector<std::string> names = FillEveryField(game);
  const auto state = nlohmann::ordered_json::parse(hosts::sim::StateJson(std::nullopt))["state"];
  std::vector<std::string> keys;
  for (const auto& [key, value] : state.items()) keys.push_back(key);
  EXPECT_EQ(keys, names);
  EXPECT_EQ(state["mouseX"], -100);
  EXPECT_EQ(state["passStart"], 4.25);
  EXPECT_EQ(state["cursorRows"], "field 21");
  EXPECT_EQ(state["cursorRecord"].get<std::string>().substr(0, 8), "18191a1b");
  EXPECT_EQ(state["cursorRecord"].get<std::string>().size(), 2 * platform::CursorRecord{}.size());
  flow::ResetProgramData();
}

TEST_F(GameStateTest, ThePrinterShowsEveryFieldOnALineOfItsOwn) {
  GameState state;
  const std::vector<std::string> names = FillEveryField(state);
  const std::string printed = ::testing::PrintToString(state);
  for (const std::string& name : names)
    EXPECT_NE(printed.find("\n  " + name + " = "), std::string::npos) << name;
  EXPECT_NE(printed.find("enemyX = -110\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("clockAngle = 19.25\n"), std::string::npos) << printed;
}

}  // namespace
