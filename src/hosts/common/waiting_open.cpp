#include "hosts/common/waiting_open.h"

#include <cerrno>
#include <cstdio>

#include "hosts/common/operating_system.h"
#include "hosts/common/quoted_input.h"

namespace hosts {

namespace {

constexpr int kQuietWaitMs = 250;  // a FIFO's writer this slow to start is waited for in silence

std::string& NoticeName() {
  static std::string name = "korvelin";
  return name;
}

void SayWaiting(const std::string& what) {
  std::fprintf(stderr, "%s: waiting for %s (a FIFO)\n", NoticeName().c_str(), what.c_str());
}

/// Makes reads and writes wait again as on any file; -1 on failure.
int Blocking(int fd) {
  if (!MakeWaiting(fd)) {
    const int why = errno;
    CloseDescriptor(fd);
    errno = why;
    return -1;
  }
  return fd;
}

/// Waits until the FIFO `fd` has something to read or its writer has gone; false (errno set)
/// when a signal or an error ended the wait.
bool WaitForWriter(int fd, const std::string& path) {
  int got = WaitToRead(fd, kQuietWaitMs);
  if (got == 0) {
    SayWaiting(QuotedPath(path) + " to be written");
    got = WaitToRead(fd, -1);
  }
  return got > 0;
}

}  // namespace

void SetWaitingNoticeName(std::string_view program) {
  NoticeName() = program;
}

int OpenForReading(const std::string& path) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer before there is a word.
  const int fd = OpenToRead(path, true);
  if (fd < 0) return -1;
  const FileKind kind = KindOfDescriptor(fd);
  int why = 0;
  if (kind == FileKind::Missing) {
    why = errno;
  } else if (kind == FileKind::Folder) {
    why = EISDIR;
  } else if (kind == FileKind::Fifo && !WaitForWriter(fd, path)) {
    why = errno;
  }
  if (why != 0) {
    CloseDescriptor(fd);
    errno = why;
    return -1;
  }
  return Blocking(fd);
}

int OpenInPlaceForWriting(const std::string& path) {
  int fd = OpenToWrite(path, true);
  if (fd < 0 && errno == ENXIO) {  // a FIFO nobody reads yet
    SayWaiting("a reader of " + QuotedPath(path));
    fd = OpenToWrite(path, false);
  }
  return fd < 0 ? -1 : Blocking(fd);
}

}  // namespace hosts
