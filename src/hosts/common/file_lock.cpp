// The file lock. Implements: the lock file opened (operating_system.h) and kept only when it is a
// regular file, its lock taken without waiting and asked for again every few milliseconds up to
// the longest wait.
#include "hosts/common/file_lock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "hosts/common/operating_system.h"
#include "hosts/common/quoted_input.h"

namespace hosts {

namespace {

constexpr auto kAskEvery = std::chrono::milliseconds(20);

}  // namespace

FileLock::FileLock(const std::string& path, int longestWaitMs) {
  const int fd = OpenLockFile(path);
  const int opened = errno;
  if (fd < 0 || KindOfDescriptor(fd) != FileKind::Regular) {
    if (fd >= 0) CloseDescriptor(fd);
    error_ = "cannot lock " + QuotedPath(path) + ": " +
             (fd >= 0 || opened == ELOOP || opened == EISDIR ? std::string(kNotRegularFile)
                                                             : std::strerror(opened));
    return;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(longestWaitMs);
  while (!TryLockFile(fd)) {
    const int why = errno;
    if ((why != EWOULDBLOCK && why != EINTR) || std::chrono::steady_clock::now() >= until) {
      CloseDescriptor(fd);
      error_ = "cannot lock " + QuotedPath(path) + ": " +
               (why == EWOULDBLOCK ? "another korvelin holds it" : std::strerror(why));
      return;
    }
    std::this_thread::sleep_for(kAskEvery);
  }
  fd_ = fd;
}

FileLock::~FileLock() {
  if (fd_ >= 0) CloseDescriptor(fd_);  // which lets the lock go
}

}  // namespace hosts
