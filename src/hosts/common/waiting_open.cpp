#include "hosts/common/waiting_open.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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

/// Turns O_NONBLOCK off again, so that reads and writes wait as on any file; -1 on failure.
int Blocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    const int why = errno;
    close(fd);
    errno = why;
    return -1;
  }
  return fd;
}

/// Waits until the FIFO `fd` has something to read or its writer has gone; false (errno set)
/// when a signal or an error ended the wait.
bool WaitForWriter(int fd, const std::string& path) {
  pollfd ready{fd, POLLIN, 0};
  int got = poll(&ready, 1, kQuietWaitMs);
  if (got == 0) {
    SayWaiting(QuotedPath(path) + " to be written");
    got = poll(&ready, 1, -1);
  }
  return got > 0;
}

}  // namespace

void SetWaitingNoticeName(std::string_view program) {
  NoticeName() = program;
}

int OpenForReading(const std::string& path) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer before there is a word.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  int why = 0;
  if (fstat(fd, &st) != 0) {
    why = errno;
  } else if (S_ISDIR(st.st_mode)) {
    why = EISDIR;
  } else if (S_ISFIFO(st.st_mode) && !WaitForWriter(fd, path)) {
    why = errno;
  }
  if (why != 0) {
    close(fd);
    errno = why;
    return -1;
  }
  return Blocking(fd);
}

int OpenInPlaceForWriting(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENXIO) {  // a FIFO nobody reads yet
    SayWaiting("a reader of " + QuotedPath(path));
    fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  }
  return fd < 0 ? -1 : Blocking(fd);
}

}  // namespace hosts
