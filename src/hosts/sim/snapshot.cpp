/*
 * Writes one snapshot of the running machine: a picture, a text rendering of the screen and a JSON
 * record of the state. WriteSnapshot gathers all three from the machine's global state before it
 * opens a file, so they show the same moment. PixText, ScreenText and StateJson only read that
 * state and return strings. Failure comes back as an error text, with "" meaning success.
 */
#include "hosts/sim/snapshot.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <utility>

#include "game/flow/game.h"
#include "hosts/common/output_file.h"
#include "hosts/common/png_writer.h"
#include "hosts/common/text_screen.h"
#include "platform/display.h"
#include "platform/event_trap.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/sound.h"
#include "platform/timer.h"

namespace hosts::sim {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

// High nibble first, two digits a byte: 0x3c gives 3, then 12, so "3c".
std::string Hex(const platform::CursorRecord& record) {
  std::string out;
  for (std::uint8_t b : record) {
    out += "0123456789abcdef"[b >> 4];
    out += "0123456789abcdef"[b & 15];
  }
  return out;
}

template <class Field>
nlohmann::ordered_json FieldJson(const Field& value) {
  return value;
}

// Overload resolution prefers this plain function to the template for a CursorRecord, so such a
// field becomes one hex string.
nlohmann::ordered_json FieldJson(const platform::CursorRecord& record) {
  return Hex(record);
}

// Every field of the table, under its name, in the table's order.
nlohmann::ordered_json GameStateJson() {
  const flow::GameState& g = flow::game;
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
// Expanded once for each entry of the field table, so a field added there appears here too,
// provided FieldJson can convert its type.
#define KORVELIN_FIELD_JSON(type, name, meaning) j[#name] = FieldJson(g.name);
  KORVELIN_GAME_STATE(KORVELIN_FIELD_JSON)
#undef KORVELIN_FIELD_JSON
  return j;
}

nlohmann::ordered_json TrapJson(const EventTrap& trap) {
  return {{"state", TrapStateName(trap.state())}, {"pending", trap.pending()}};
}

}  // namespace

// One hex digit a pixel and a newline after each row, from the visual page, which need not be the
// active one. The mask keeps the index within the 16 digits.
std::string PixText() {
  const DisplayState& d = Display();
  std::string out;
  out.reserve(kScreenHeight * (kScreenWidth + 1));
  for (const auto& row : d.pages[d.visualPage]) {
    for (std::uint8_t c : row) out += "0123456789abcdef"[c & 15];
    out += '\n';
  }
  return out;
}

std::string ScreenText() {
  return TextScreenLines(Display().text, EmptyRowsAtEnd::Kept);
}

std::string StateJson(std::optional<int> exitStatus) {
  const DisplayState& d = Display();
  const MouseDriverState& m = MouseDriver();
  nlohmann::ordered_json j;
  j["seconds"] = SecondsOf(Now());
  j["timer"] = TimerSeconds();
  j["phase"] = CurrentPhase();
  j["state"] = GameStateJson();
  j["traps"] = {{"escapeTrap", TrapJson(escapeTrap)},
                {"secondTrap", TrapJson(secondTrap)},
                {"musicTrap", TrapJson(musicTrap)}};
  j["screen"] = d.graphics ? "graphics" : "text";
  j["activePage"] = d.activePage;
  j["visualPage"] = d.visualPage;
  j["foreground"] = d.foreground;
  j["background"] = d.background;
  j["cursorShown"] = MouseCursorShown();
  j["mouse"] = {{"x", m.x}, {"y", m.y}, {"limits", {m.xMin, m.yMin, m.xMax, m.yMax}}};
  j["soundQueue"] = SoundQueueEntries();
  // Without a status the key is left out, so a missing key stays distinct from exit status 0.
  if (exitStatus) j["exitStatus"] = *exitStatus;
  return j.dump(2) + "\n";
}

std::string WriteSnapshot(const std::string& dir, const std::string& name,
                          std::optional<int> exitStatus) {
  const std::string base = (std::filesystem::path(dir) / name).string();
  Page shown;
  ComposeShown(shown);
  // The cursor goes into the local picture only; the .pix text is read from the display's page.
  if (Display().graphics) DrawMouseCursor(shown);
  const auto png = [&shown](std::FILE* file) { return WritePagePng(file, shown, ShownPalette()); };
  const std::string screen = Display().graphics ? PixText() : ScreenText();
  const std::string state = StateJson(exitStatus);
  const auto text = [](const std::string& t) {
    // Holds a reference to the caller's string, so `screen` and `state` must be named locals that
    // outlive the loop below.
    return [&t](std::FILE* file) { return std::fwrite(t.data(), 1, t.size(), file) == t.size(); };
  };
  const std::pair<std::string, std::function<bool(std::FILE*)>> files[] = {
      {base + ".png", png},
      {base + (Display().graphics ? ".pix" : ".txt"), text(screen)},
      {base + ".json", text(state)}};
  for (std::size_t i = 0; i < std::size(files); ++i) {
    const std::string error = WriteWholeFile(files[i].first, files[i].second);
    if (error.empty()) continue;
    std::error_code ec;  // a snapshot is its files together or none of them
    // If the .json fails, i is 2 and the first two files are removed. The removal's own error is
    // ignored, so the write error is what gets returned.
    for (std::size_t written = 0; written < i; ++written)
      std::filesystem::remove(files[written].first, ec);
    return error;
  }
  return "";
}

}  // namespace hosts::sim
