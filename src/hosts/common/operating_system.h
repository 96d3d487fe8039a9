// The hosts' calls on the operating system where POSIX and Windows differ, each with its two forms
// side by side in operating_system.cpp; no other file of the hosts includes a system's own header.
// A descriptor is the C library's and is never inherited by a program started later; files are
// opened in binary on both systems, so that the same bytes are written everywhere.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace hosts {

// ---- Files
// ---------------------------------------------------------------------------------------

/// What a name or an open descriptor stands for.
enum class FileKind { Missing, Regular, Folder, Fifo, Link, Other };

/// The kind of the file `path` names, a symbolic link followed; Missing when it cannot be told.
FileKind KindOfPath(const std::string& path);
/// The kind of the name `path` itself: Link for a symbolic link (on Windows any reparse point),
/// never followed; Missing when it cannot be told.
FileKind KindOfName(const std::string& path);
/// The kind of the open descriptor `fd`; Missing (errno set) when it cannot be told.
FileKind KindOfDescriptor(int fd);

/// Opens `path` to read; `noWait` opens a FIFO without waiting for a writer. -1 with errno.
int OpenToRead(const std::string& path, bool noWait);
/// Why a file that had to be a regular file itself was not used.
inline constexpr const char* kNotRegularFile = "it is not a regular file";
/// Opens `path` to read when it is a regular file itself, never through a symbolic link and never
/// waiting on a FIFO; -1 with errno, ELOOP when the name is not a regular file (a link, a folder,
/// a FIFO, a device).
int OpenRegularToRead(const std::string& path);
/// Opens the existing `path` (a file, device or FIFO) to write in place, without truncating it;
/// with `noWait` a FIFO nobody reads fails at once with ENXIO. -1 with errno.
int OpenToWrite(const std::string& path, bool noWait);
/// Makes the new file `path` to write; EEXIST when the name is taken, by a symbolic link to no
/// file too. -1 with errno.
int CreateNewFile(const std::string& path);
/// Opens `path` to write, made when missing (a symbolic link's target included). -1 with errno.
int CreateOrOpenFile(const std::string& path);
/// Opens `path` to lock it (FileLock), made when missing, never through a symbolic link (ELOOP
/// where the system has them). -1 with errno.
int OpenLockFile(const std::string& path);
/// Takes the exclusive lock of the open descriptor `fd` without waiting for it, held until `fd`
/// is closed; false with errno (EWOULDBLOCK when another process holds it).
bool TryLockFile(int fd);
/// Makes reads and writes on a descriptor opened with `noWait` wait as on any file; false with
/// errno (the descriptor stays open).
bool MakeWaiting(int fd);
/// Waits up to `ms` (-1: without end) for `fd` to have bytes to read or to lose its writer: 1
/// when it has, 0 when the time ran out, -1 with errno (a signal ended the wait: EINTR).
int WaitToRead(int fd, int ms);
/// Reads up to `size` bytes: the count, 0 at the end, -1 with errno.
long ReadSome(int fd, void* buffer, std::size_t size);
/// Closes a descriptor of these functions.
void CloseDescriptor(int fd);
/// A binary stream over `fd`, which it then owns; null with errno (`fd` still open).
std::FILE* StreamOnDescriptor(int fd);
/// A descriptor of its own on the file standard output writes to (its position shared). -1 with
/// errno.
int DuplicateStandardOutput();
/// Whether `path` names the very file standard output writes to.
bool IsStandardOutputFile(const std::string& path);
/// Cuts the file under `file` to nothing; false with errno.
bool EmptyFile(std::FILE* file);
/// Renames `from` to `to`, replacing a file there in one step; false with errno.
bool RenameOver(const std::string& from, const std::string& to);
/// The file a write to `path` replaces: a symbolic link's target, so that the link stays; else
/// `path` itself.
std::string LinkTarget(const std::string& path);

// ---- The process
// ---------------------------------------------------------------------------------

/// This process's number, for names no other process running picks.
long ProcessId();
/// The local time of day and date of `t`, safe on any thread.
std::tm LocalTime(std::time_t t);
/// Processor seconds this process has used, on all its threads.
double ProcessCpuSeconds();
/// Sets the environment variable `name` to `value` unless it is set already (the user's own).
void SetEnvironmentDefault(const char* name, const char* value);

// ---- Standard files
// ------------------------------------------------------------------------------

/// Whether standard input is a terminal, where a question can be asked.
bool StandardInputIsTerminal();
/// Whether standard file `fd` (0, 1, 2) was closed (or never given) when the program started.
bool StandardFileClosed(int fd);
/// Opens the null device as standard file `fd`.
void OpenOnNullDevice(int fd);
/// Reads and writes the standard files as bytes: no line ends turned into others on the way.
void UseBinaryStandardFiles();
/// A program without a console of its own (Windows' window programs) writes its standard output
/// and error into the console it was started from, where there is one and they go nowhere else.
void WriteToStartingConsole();
/// Sends standard error to the null device; returns what RestoreStandardError takes back.
int SilenceStandardError();
/// Standard error as it was before SilenceStandardError returned `saved`.
void RestoreStandardError(int saved);
/// Writes `text` on standard error at once, unbuffered; safe where little else is (a handler).
void WriteStandardErrorNow(std::string_view text);

// ---- Signals
// -------------------------------------------------------------------------------------

/// A reader that went away makes writes to its pipe fail, instead of ending the program.
void IgnoreBrokenPipes();
/// The terminal going away (SIGHUP) ends the program as a request to end (SIGTERM) does.
void HangUpEndsAsTerminate();
/// Runs `step` with Ctrl+C and the request to end (SIGINT, SIGTERM) ending the program at once,
/// as before any handler was set, and the handlers there were back after it; returns its result.
bool WithPlainInterrupts(const std::function<bool()>& step);

// ---- Libraries
// -----------------------------------------------------------------------------------

/// The address of `symbol` in `library` when another part of the program has loaded it already;
/// null when it has not or the library has no such symbol. The library is never loaded here.
void* SymbolOfLoadedLibrary(const char* library, const char* symbol);

// ---- The player's folders
// ------------------------------------------------------------------------

/// A folder the system names for the player, or an empty path and why there is none.
struct PlayerFolder {
  std::filesystem::path path;
  std::string whyNone;  // the settings that would name it, "" when there is a path
};

/// Where programs keep the player's own data: $XDG_DATA_HOME (absolute) or ~/.local/share; on
/// Windows the roaming application data folder (%APPDATA%).
PlayerFolder PlayerDataFolder();
/// Where the player's pictures go: $XDG_PICTURES_DIR, the user-dirs file's, or ~/Pictures; on
/// Windows the Pictures folder.
PlayerFolder PlayerPicturesFolder();

}  // namespace hosts
