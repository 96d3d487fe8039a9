// A rename held on purpose, for the tests that race two processes over one folder: the C
// library's rename is replaced in the tests' program, and while a hold is set, the first rename
// onto a name holding its marker, made by this process or any forked from it after, waits until
// the test lets it go. Every other rename goes at once, as the C library's.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

/// Holds the first rename onto a name holding `marker`, from now on, in this process and those
/// forked from it; `gate` is an empty folder the processes share for it.
void HoldFirstRename(const std::filesystem::path& gate, const std::string& marker);
/// Whether a process waits in the held rename.
bool RenameHeld(const std::filesystem::path& gate);
/// Lets the held rename go on.
void ReleaseRename(const std::filesystem::path& gate);
/// Holds no rename any more (in this process).
void StopHoldingRenames();

}  // namespace testing_support
