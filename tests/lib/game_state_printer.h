// GoogleTest's printer for GameState: every field of the table, one a line, so a failed comparison
// of two states shows which fields differ.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>

#include "game/flow/game_state.h"
#include "platform/mouse_driver.h"

namespace flow {

namespace printing {
inline void Field(std::int16_t value, std::ostream& out) {
  out << value;
}
inline void Field(float value, std::ostream& out) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  out << text;
}
inline void Field(const std::string& value, std::ostream& out) {
  out << '"' << value << '"';
}
inline void Field(const platform::CursorRecord& value, std::ostream& out) {
  for (std::uint8_t b : value) out << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 15];
}
}  // namespace printing

/// Found by GoogleTest through the argument's namespace.
inline void PrintTo(const GameState& state, std::ostream* out) {
  *out << "{";
#define KORVELIN_PRINT_FIELD(type, name, meaning) \
  *out << "\n  " #name " = ";                     \
  printing::Field(state.name, *out);
  KORVELIN_GAME_STATE(KORVELIN_PRINT_FIELD)
#undef KORVELIN_PRINT_FIELD
  *out << "\n}";
}

}  // namespace flow
