// Snapshots of the headless machine: what the player sees and the whole state, as files.
#pragma once

#include <optional>
#include <string>

namespace hosts::sim {

/// Writes NAME.png, NAME.pix (graphics) or NAME.txt (text), and NAME.json into `dir`.
/// Returns "" when every file was written, else "cannot write 'FILE': REASON" of the first that
/// was not; then none of the snapshot's files is left (each file appears whole or not at all).
std::string WriteSnapshot(const std::string& dir, const std::string& name,
                          std::optional<int> exitStatus);

/// The visual page's colour numbers: 200 lines of 640 hexadecimal digits.
std::string PixText();

/// The text screen: 25 rows, trailing blanks trimmed.
std::string ScreenText();

/// The snapshot's state document as JSON text.
std::string StateJson(std::optional<int> exitStatus);

}  // namespace hosts::sim
