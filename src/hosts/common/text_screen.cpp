// The text screen as text. Implements: each row up to its last character that is not a blank,
// and the empty rows held back until a row with something on it follows them.
#include "hosts/common/text_screen.h"

#include <string_view>

namespace hosts {

std::string TextScreenLines(const TextScreen& screen, EmptyRowsAtEnd empty) {
  std::string out, emptyRows;
  for (const auto& row : screen) {
    const std::string_view line(row.data(), row.size());
    const std::size_t end = line.find_last_not_of(' ');
    if (end == std::string_view::npos) {
      emptyRows += '\n';
      continue;
    }
    out += emptyRows;
    emptyRows.clear();
    out.append(line.substr(0, end + 1));
    out += '\n';
  }
  if (empty == EmptyRowsAtEnd::Kept) out += emptyRows;
  return out;
}

}  // namespace hosts
