/*
 * Reads files through descriptors in two ways: InputFile is a stream buffer that refills one block
 * at a time, and ReadRegularFile gathers a whole file into a string. Both repeat a read that a
 * signal interrupted.
 */
#include "hosts/common/input_file.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "hosts/common/operating_system.h"
#include "hosts/common/waiting_open.h"

namespace hosts {

InputFile::InputFile(const std::string& path) : fd_(OpenForReading(path)) {
  if (fd_ < 0) error_ = std::strerror(errno);
}

InputFile::~InputFile() {
  if (fd_ >= 0) CloseDescriptor(fd_);
}

InputFile::int_type InputFile::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // After a failed open the stream simply looks empty; the reason is in error_.
  if (fd_ < 0) return traits_type::eof();
  long got;
  do {
    got = ReadSome(fd_, buffer_.data(), buffer_.size());
  } while (got < 0 && errno == EINTR);
  // The stream turns an exception of its buffer into its bad state.
  if (got < 0) throw std::runtime_error(std::strerror(errno));
  if (got == 0) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  return traits_type::to_int_type(*gptr());
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::string& error) {
  const int fd = OpenRegularToRead(path);
  if (fd < 0) {
    error = errno == ELOOP ? kNotRegularFile : std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  std::array<char, 65536> buffer;
  for (;;) {
    const long got = ReadSome(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    // The reason is saved before CloseDescriptor, which may change errno.
    if (got < 0) error = std::strerror(errno);
    if (got <= 0) break;
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  CloseDescriptor(fd);
  // `error` must be empty on entry, since older text in it would also discard the file's contents.
  if (!error.empty()) return std::nullopt;
  return text;
}

}  // namespace hosts
