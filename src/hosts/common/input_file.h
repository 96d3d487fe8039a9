// A file read as a stream (a script, a recording to replay), opened by OpenForReading so that a
// FIFO nobody writes into yet says what it waits for. A read that fails makes the stream bad,
// never the end of a shorter file.
#pragma once

#include <array>
#include <optional>
#include <streambuf>
#include <string>

namespace hosts {

class InputFile : public std::streambuf {
 public:
  /// Opens `path`; open() says whether it could be, error() why not.
  explicit InputFile(const std::string& path);
  ~InputFile() override;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  /// Whether the file is open to be read.
  bool open() const { return fd_ >= 0; }
  /// Why it could not be opened ("No such file or directory"), or "".
  const std::string& error() const { return error_; }

 protected:
  int_type underflow() override;

 private:
  int fd_ = -1;
  std::array<char, 65536> buffer_{};
  std::string error_;
};

/// The whole of `path` when it is a regular file itself, never read through a symbolic link nor
/// waited on as a FIFO; else nothing, and `error` says why: kNotRegularFile, or the system's
/// words ("No such file or directory").
std::optional<std::string> ReadRegularFile(const std::string& path, std::string& error);

}  // namespace hosts
