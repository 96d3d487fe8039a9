// Each call in its Windows form first, then its POSIX form (Linux, and emscripten's system for the
// page's korvelin-sim). Windows has no FIFOs, no signals beyond the C library's and no symbolic
// links a player makes without being an administrator, so those forms are the simple ones.
#include "hosts/common/operating_system.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>

#ifdef _WIN32
// windows.h first: the others build on its definitions.
#include <windows.h>
//
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <process.h>
#include <shlobj.h>
#include <sys/stat.h>
#else
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hosts {

namespace fs = std::filesystem;

#ifdef _WIN32

namespace {

// OpenOnNullDevice is the one _open call here that leaves these flags out in part: it stays in
// binary but may be inherited, as a standard file is.
constexpr int kNoInherit = _O_BINARY | _O_NOINHERIT;

FileKind KindOfMode(unsigned short mode) {
  // The type bits form one field, not separate flags, so they are masked out and compared whole.
  // Link is never returned: KindOfName finds links by their attributes before it comes here.
  if ((mode & _S_IFMT) == _S_IFDIR) return FileKind::Folder;
  if ((mode & _S_IFMT) == _S_IFREG) return FileKind::Regular;
  if ((mode & _S_IFMT) == _S_IFIFO) return FileKind::Fifo;
  return FileKind::Other;
}

/// errno for the system's last error, as the C library's own calls set it.
void SetErrnoFromSystem() {
  // Has to run straight after the failed call, since a later system call may replace the last
  // error. A code not listed becomes EIO, so errno is never left at an older value.
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      errno = EACCES;
      break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    default:
      errno = EIO;
  }
}

/// The system's identity of an open file: its volume and its number there.
bool FileIdentity(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info) != 0;
}

PlayerFolder KnownFolder(const KNOWNFOLDERID& id, const char* name) {
  PWSTR wide = nullptr;
  PlayerFolder folder;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &wide) == S_OK) folder.path = wide;
  // Freed whether or not the call succeeded; CoTaskMemFree accepts null.
  CoTaskMemFree(wide);
  if (folder.path.empty()) folder.whyNone = std::string("Windows names no ") + name + " folder";
  return folder;
}

}  // namespace

FileKind KindOfPath(const std::string& path) {
  struct _stat64 st {};
  return _stat64(path.c_str(), &st) == 0 ? KindOfMode(st.st_mode) : FileKind::Missing;
}

FileKind KindOfDescriptor(int fd) {
  struct _stat64 st {};
  return _fstat64(fd, &st) == 0 ? KindOfMode(st.st_mode) : FileKind::Missing;
}

FileKind KindOfName(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::Missing;
  // The attributes are those of the name itself, while the _stat64 behind KindOfPath looks through
  // a link. Tested after it, a link to a regular file would pass as Regular.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FileKind::Link;
  return KindOfPath(path);
}

int OpenToRead(const std::string& path, bool) {
  return _open(path.c_str(), _O_RDONLY | kNoInherit);
}

int OpenRegularToRead(const std::string& path) {
  // Told apart first: Windows refuses to open a folder (EACCES) rather than say what it is.
  const FileKind kind = KindOfName(path);
  // A Missing name goes on to _open, which fails and sets the errno that fits, such as ENOENT.
  if (kind != FileKind::Missing && kind != FileKind::Regular) {
    errno = ELOOP;
    return -1;
  }
  const int fd = _open(path.c_str(), _O_RDONLY | kNoInherit);
  // The name may stand for something else since it was looked at, so the open descriptor is asked
  // again: it is what will be read.
  if (fd >= 0 && KindOfDescriptor(fd) != FileKind::Regular) {
    _close(fd);
    errno = ELOOP;
    return -1;
  }
  return fd;
}

int OpenToWrite(const std::string& path, bool) {
  return _open(path.c_str(), _O_WRONLY | kNoInherit);
}

int CreateNewFile(const std::string& path) {
  // _O_EXCL makes the call fail when the name is taken, instead of opening the file there. Without
  // _S_IWRITE the new file would be marked read-only.
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | kNoInherit, _S_IREAD | _S_IWRITE);
}

int CreateOrOpenFile(const std::string& path) {
  return _open(path.c_str(), _O_WRONLY | _O_CREAT | kNoInherit, _S_IREAD | _S_IWRITE);
}

int OpenLockFile(const std::string& path) {
  return _open(path.c_str(), _O_RDWR | _O_CREAT | kNoInherit, _S_IREAD | _S_IWRITE);
}

bool TryLockFile(int fd) {
  OVERLAPPED whole{};
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  // Locks one byte at offset 0, the zeroed OVERLAPPED giving the offset. Every program sharing the
  // lock has to use this same range; the file may be empty, as Windows lets a range past the end
  // be locked.
  if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole) != 0)
    return true;
  errno = GetLastError() == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : EIO;
  return false;
}

bool MakeWaiting(int) {
  return true;  // every open waits on Windows
}

int WaitToRead(int, int) {
  return 1;  // no FIFO to wait for: a read waits by itself
}

long ReadSome(int fd, void* buffer, std::size_t size) {
  // _read takes an unsigned count and returns an int, so a request is cut to INT_MAX. A larger one
  // simply comes back short, and the caller reads on.
  return _read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
}

void CloseDescriptor(int fd) {
  _close(fd);
}

std::FILE* StreamOnDescriptor(int fd) {
  return _fdopen(fd, "wb");
}

int DuplicateStandardOutput() {
  return _dup(1);
}

bool IsStandardOutputFile(const std::string& path) {
  // Access 0 asks only for the file's information, not its content. FILE_FLAG_BACKUP_SEMANTICS
  // lets a folder be opened too. The handle stays open until both identities are compared.
  const HANDLE named = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  const bool same = FileIdentity(named, a) &&
                    FileIdentity(reinterpret_cast<HANDLE>(_get_osfhandle(1)), b) &&
                    a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                    a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
  if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
  return same;
}

bool EmptyFile(std::FILE* file) {
  return _chsize(_fileno(file), 0) == 0;
}

bool RenameOver(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move would fail whenever `to` exists, the usual case
  // when a file is written again.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
  SetErrnoFromSystem();
  return false;
}

std::string LinkTarget(const std::string& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  const fs::path target = fs::weakly_canonical(path, ec);
  return ec ? path : target.string();
}

long ProcessId() {
  return _getpid();
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  localtime_s(&local, &t);
  return local;
}

double ProcessCpuSeconds() {
  FILETIME created, ended, kernel, user;
  if (GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user) == 0) return 0;
  const auto ticks = [](const FILETIME& f) {
    // A FILETIME is one 64-bit count in two halves. With high 0 and low 25,000,000 the count is
    // 25,000,000 ticks, which the factor 1e-7 below turns into 2.5 seconds.
    return static_cast<double>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) |
                               f.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) * 1e-7;  // in 100 ns
}

void SetEnvironmentDefault(const char* name, const char* value) {
  if (std::getenv(name) == nullptr) _putenv_s(name, value);
}

bool StandardInputIsTerminal() {
  return _isatty(0) != 0;
}

bool StandardFileClosed(int fd) {
  return _get_osfhandle(fd) < 0;  // -2 in a program started without a console
}

void OpenOnNullDevice(int fd) {
  const int null = _open("NUL", _O_RDWR | _O_BINARY);
  if (null < 0) return;
  _dup2(null, fd);
  _close(null);
}

void UseBinaryStandardFiles() {
  for (std::FILE* file : {stdin, stdout, stderr}) _setmode(_fileno(file), _O_BINARY);
}

void WriteToStartingConsole() {
  // Both handles are read before AttachConsole, so that `missing` judges what the program was
  // started with. With only standard output sent to a file, `out` is valid and `err` alone is
  // reopened on the console.
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  const auto missing = [](HANDLE h) { return h == nullptr || h == INVALID_HANDLE_VALUE; };
  if (!missing(out) && !missing(err)) return;  // both go somewhere already
  if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) return;
  if (missing(out) && std::freopen("CONOUT$", "w", stdout) != nullptr)
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  if (missing(err) && std::freopen("CONOUT$", "w", stderr) != nullptr)
    std::setvbuf(stderr, nullptr, _IONBF, 0);
}

int SilenceStandardError() {
  // Text still buffered belongs to the time before the silence, so it goes out while descriptor 2
  // has its old target.
  std::fflush(stderr);
  const int saved = _dup(2);
  const int null = _open("NUL", _O_WRONLY | kNoInherit);
  // Redirected only when the old target could be saved; otherwise there would be no way back and
  // standard error stays as it is.
  if (saved >= 0 && null >= 0) _dup2(null, 2);
  if (null >= 0) _close(null);
  return saved;
}

void RestoreStandardError(int saved) {
  if (saved < 0) return;
  // Flushed while descriptor 2 is still the null device, so that text buffered during the silence
  // is dropped rather than shown after it.
  std::fflush(stderr);
  _dup2(saved, 2);
  _close(saved);
}

void WriteStandardErrorNow(std::string_view text) {
  _write(2, text.data(), static_cast<unsigned>(text.size()));
}

void IgnoreBrokenPipes() {}  // a write to a pipe without reader fails by itself

void HangUpEndsAsTerminate() {}  // no terminal to hang up

bool WithPlainInterrupts(const std::function<bool()>& step) {
  return step();  // no FIFO whose wait an interrupt must end
}

void* SymbolOfLoadedLibrary(const char* library, const char* symbol) {
  // GetModuleHandleA does not raise the library's use count, so nothing is released here, unlike
  // the dlopen form.
  const HMODULE module = GetModuleHandleA(library);
  return module != nullptr ? reinterpret_cast<void*>(GetProcAddress(module, symbol)) : nullptr;
}

PlayerFolder PlayerDataFolder() {
  return KnownFolder(FOLDERID_RoamingAppData, "application data");
}

PlayerFolder PlayerPicturesFolder() {
  return KnownFolder(FOLDERID_Pictures, "Pictures");
}

#else  // POSIX

namespace {

// A link never reaches this as Link: stat and fstat do not report one, and KindOfName tests for it
// first.
FileKind KindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return FileKind::Folder;
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  return FileKind::Other;
}

std::string EnvOr(const char* name, const std::string& otherwise) {
  const char* value = std::getenv(name);
  // A variable set to nothing counts as unset.
  return value != nullptr && *value != '\0' ? value : otherwise;
}

/// A user-dirs value: "$HOME/Pictures" or an absolute path, in double quotes.
fs::path ExpandUserDir(std::string value, const std::string& home) {
  // The size test keeps a lone quote, which is both front and back, from being cut. With home
  // /home/player, the value "$HOME/Pictures" loses its quotes, then its first 5 characters, and
  // becomes /home/player/Pictures.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
  return value;
}

/// XDG_PICTURES_DIR from the user-dirs file, or an empty path.
fs::path FromUserDirsFile(const std::string& home) {
  const fs::path config = EnvOr("XDG_CONFIG_HOME", home + "/.config");
  std::ifstream in(config / "user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=";
  // A file that could not be opened ends the loop at once and gives the empty path. The first line
  // starting with the key decides; a commented line starts with # and does not match.
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return ExpandUserDir(line.substr(key.size()), home);
  }
  return {};
}

/// The sigaction that leaves `signal` to the system's default.
struct sigaction Plain() {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  return plain;
}

void RaiseTerminate(int) {
  // Whatever SIGTERM does at that moment then applies, be it a handler or the system's default.
  // raise may be called from within a signal handler.
  std::raise(SIGTERM);
}

}  // namespace

FileKind KindOfPath(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? KindOfMode(st.st_mode) : FileKind::Missing;
}

FileKind KindOfDescriptor(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 ? KindOfMode(st.st_mode) : FileKind::Missing;
}

FileKind KindOfName(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return FileKind::Missing;
  return S_ISLNK(st.st_mode) ? FileKind::Link : KindOfMode(st.st_mode);
}

int OpenToRead(const std::string& path, bool noWait) {
  // With O_NONBLOCK a FIFO opens at once even with no writer. The flag stays on the descriptor and
  // affects reads too, until MakeWaiting clears it.
  return open(path.c_str(), O_RDONLY | O_CLOEXEC | (noWait ? O_NONBLOCK : 0));
}

int OpenRegularToRead(const std::string& path) {
  // O_NONBLOCK: a FIFO is not waited on; a regular file reads as ever.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // O_NOFOLLOW has already made open fail with ELOOP for a link. A folder, FIFO or device can
  // open, so it is turned away here with the same errno.
  if (fd >= 0 && KindOfDescriptor(fd) != FileKind::Regular) {
    close(fd);
    // Set after close, which may change errno itself.
    errno = ELOOP;
    return -1;
  }
  return fd;
}

int OpenToWrite(const std::string& path, bool noWait) {
  return open(path.c_str(), O_WRONLY | O_CLOEXEC | (noWait ? O_NONBLOCK : 0));
}

int CreateNewFile(const std::string& path) {
  // 0666 is the most the new file may allow; the process's umask takes bits away, so 022 leaves
  // 0644.
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int CreateOrOpenFile(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
}

int OpenLockFile(const std::string& path) {
  return open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
}

bool TryLockFile(int fd) {
  // The lock belongs to this opening of the file, not to the process: a second OpenLockFile on the
  // same path is refused even within one program, while a duplicate of `fd` shares the lock and
  // keeps it held.
  return flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool MakeWaiting(int fd) {
  // The present flags are read first so that only O_NONBLOCK changes; F_SETFL replaces the whole
  // set.
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) >= 0;
}

int WaitToRead(int fd, int ms) {
  // poll reports a hang-up without being asked for it. A FIFO whose writer left therefore also
  // gives 1, and the read that follows returns 0 for the end.
  pollfd ready{fd, POLLIN, 0};
  const int got = poll(&ready, 1, ms);
  return got > 0 ? 1 : got;
}

long ReadSome(int fd, void* buffer, std::size_t size) {
  return read(fd, buffer, size);
}

void CloseDescriptor(int fd) {
  close(fd);
}

std::FILE* StreamOnDescriptor(int fd) {
  // Unlike fopen, fdopen with "w" does not cut the file, so one opened to be written in place
  // keeps its content.
  return fdopen(fd, "wb");
}

int DuplicateStandardOutput() {
  // dup would give a descriptor that programs started later inherit; this sets close-on-exec in
  // the same step.
  return fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
}

bool IsStandardOutputFile(const std::string& path) {
  struct stat named {
  }, out{};
  // An inode number is unique only within its device, so both have to match. Two hard links to one
  // file count as the same.
  return stat(path.c_str(), &named) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
         named.st_dev == out.st_dev && named.st_ino == out.st_ino;
}

bool EmptyFile(std::FILE* file) {
  // Only the length changes. The stream's position and its unflushed bytes stay, so a caller that
  // starts over has to seek to the start itself.
  return ftruncate(fileno(file), 0) == 0;
}

bool RenameOver(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

std::string LinkTarget(const std::string& path) {
  struct stat link {};
  if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  char resolved[PATH_MAX];
  // realpath follows the whole chain of links and fails when part of it does not exist; `path`
  // then comes back as given.
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

long ProcessId() {
  return static_cast<long>(getpid());
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void SetEnvironmentDefault(const char* name, const char* value) {
  // The 0 keeps a value that is there already, an empty one included.
  setenv(name, value, 0);
}

bool StandardInputIsTerminal() {
  return isatty(STDIN_FILENO) != 0;
}

bool StandardFileClosed(int fd) {
  // F_GETFD changes nothing, and EBADF means no file is open under that number. Ask before opening
  // other files: open takes the lowest free number and could fill the gap.
  return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

void OpenOnNullDevice(int fd) {
  const int null = open("/dev/null", O_RDWR);
  // When `fd` was closed, open may return that very number. It is then in place already, and
  // closing it would undo the work.
  if (null >= 0 && null != fd) {
    dup2(null, fd);
    close(null);
  }
}

void UseBinaryStandardFiles() {}  // bytes are bytes

void WriteToStartingConsole() {}  // every program has its standard files

int SilenceStandardError() {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
  return saved;
}

void RestoreStandardError(int saved) {
  if (saved < 0) return;
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
}

void WriteStandardErrorNow(std::string_view text) {
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
}

void IgnoreBrokenPipes() {
  // The write then fails with EPIPE, an error the writer can report like a full disk.
  std::signal(SIGPIPE, SIG_IGN);
}

void HangUpEndsAsTerminate() {
  struct sigaction hangUp = Plain();
  hangUp.sa_handler = RaiseTerminate;
  sigaction(SIGHUP, &hangUp, nullptr);
}

bool WithPlainInterrupts(const std::function<bool()>& step) {
  const struct sigaction plain = Plain();
  struct sigaction interrupt {
  }, terminate{};
  // The handlers in force are saved by the same calls that replace them. They are put back once
  // `step` returns, so `step` must not leave by an exception.
  sigaction(SIGINT, &plain, &interrupt);
  sigaction(SIGTERM, &plain, &terminate);
  const bool result = step();
  sigaction(SIGINT, &interrupt, nullptr);
  sigaction(SIGTERM, &terminate, nullptr);
  return result;
}

void* SymbolOfLoadedLibrary(const char* library, const char* symbol) {
  // RTLD_NOLOAD gives a handle only for a library already in the process, but still raises its use
  // count, which the dlclose below lowers again.
  void* loaded = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (loaded == nullptr) return nullptr;
  void* found = dlsym(loaded, symbol);
  dlclose(loaded);  // its first loader holds it loaded
  return found;
}

PlayerFolder PlayerDataFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is passed over as if unset, and HOME decides.
  if (data != nullptr && data[0] == '/') return {data, ""};
  const std::string home = EnvOr("HOME", "");
  if (home.empty()) return {{}, "neither XDG_DATA_HOME nor HOME is set"};
  return {fs::path(home) / ".local" / "share", ""};
}

PlayerFolder PlayerPicturesFolder() {
  const std::string home = EnvOr("HOME", "");
  // Tried before HOME is required, so the variable alone is enough. The user-dirs file comes next,
  // and an empty result from it leads to the Pictures folder under home.
  if (const std::string xdg = EnvOr("XDG_PICTURES_DIR", ""); !xdg.empty()) return {xdg, ""};
  if (home.empty()) return {{}, "neither XDG_PICTURES_DIR nor HOME is set"};
  if (fs::path fromFile = FromUserDirsFile(home); !fromFile.empty()) return {fromFile, ""};
  return {fs::path(home) / "Pictures", ""};
}

#endif

}  // namespace hosts
