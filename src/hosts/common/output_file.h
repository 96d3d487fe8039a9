// Files a host writes, each under a temporary name in its own folder and renamed into place once
// every byte is down: a failed write leaves no partial or empty file under the name asked for.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace hosts {

/// What a write does with what the name stands for already.
enum class AtName {
  Follow,   // a symbolic link kept and its target replaced; a device or pipe written in place
  OwnFile,  // only a regular file of the folder's own replaced (or none made): a link, folder,
            //   device or pipe under the name refused, never written through or replaced
};

class OutputFile {
 public:
  /// Opens a temporary file beside `path` (or, for AtName::Follow, beside the target of a
  /// symbolic link there). A device or pipe named as `path` (/dev/null, a FIFO) is written in
  /// place (a FIFO nobody reads yet is waited for, waiting_open.h). On failure file() is null and
  /// error() says why.
  explicit OutputFile(const std::string& path, AtName at = AtName::Follow);
  /// Removes the temporary file unless Commit succeeded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /// The stream to write to; null once anything failed.
  std::FILE* file() const { return file_; }
  /// Writes `size` bytes; false (the file given up, error() set) when they were not all written.
  bool Write(const void* data, std::size_t size);
  /// Gives the file up after a write through file() failed; errno says why.
  void Failed();
  /// Flushes, closes and renames into place; false (error() set) when any step failed.
  bool Commit();
  /// Whether the bytes go straight to a device or pipe (no rename, perhaps no seeking).
  bool inPlace() const { return inPlace_; }
  /// "cannot write 'PATH': REASON" once anything failed, else "".
  const std::string& error() const { return error_; }

 private:
  void GiveUp(int errorNumber);

  std::string path_;    // the name asked for, as given
  std::string target_;  // the file the temporary one replaces (a link's target)
  std::string temp_;    // the temporary name; empty when written in place
  std::FILE* file_ = nullptr;
  bool inPlace_ = false;
  std::string error_;
};

/// Writes a whole file at `path` through `fill`, which returns false when a write failed.
/// Returns "" when every byte is in place, else the error.
std::string WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& fill,
                           AtName at = AtName::Follow);

}  // namespace hosts
