// A lock that processes share through a file: while one holds it, another that asks waits (a
// while, then gives up and says so), so that a read, change and write of several files is whole.
#pragma once

#include <string>

namespace hosts {

class FileLock {
 public:
  /// How long a process waits for another to let the lock go, at most.
  static constexpr int kLongestWaitMs = 10'000;

  /// Takes the lock on `path`, a regular file made when missing (never through a symbolic link),
  /// waiting `longestWaitMs` at most for another process to let it go; held() says whether it
  /// was taken.
  explicit FileLock(const std::string& path, int longestWaitMs = kLongestWaitMs);
  /// Lets it go.
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  /// Whether the lock is held.
  bool held() const { return fd_ >= 0; }
  /// Why it is not held, "" while it is.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace hosts
