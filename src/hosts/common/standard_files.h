// Standard input, output and error as a program finds them at start: each one that is closed is
// opened on /dev/null, so that no file the program opens later takes its number and receives
// what was meant for it (a notice written into a recording, a message into a snapshot); and all
// three read and written as bytes, so that a recording on standard output is the same everywhere.
#pragma once

namespace hosts {

/// Which of the standard files were closed at start.
struct ClosedStandardFiles {
  bool in = false, out = false, err = false;
};

/// Opens each closed standard file on the null device, and all three as bytes; called first thing
/// in main.
ClosedStandardFiles ReserveStandardFiles();

}  // namespace hosts
