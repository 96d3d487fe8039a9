/*
 * Writes a regular file so that its name shows either the old content or the complete new one. The
 * constructor settles what the name stands for and opens the device or pipe itself, or a new
 * temporary file beside the target. Bytes go through Write or file(), then Commit flushes, closes
 * and renames. A failure on the way ends in GiveUp, which keeps the first reason and removes the
 * temporary file; with file_ null, later Write and Commit calls return false.
 */
#include "hosts/common/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "hosts/common/operating_system.h"
#include "hosts/common/quoted_input.h"
#include "hosts/common/waiting_open.h"

namespace hosts {

namespace {

constexpr std::size_t kTempNameStem = 64;  // characters of the file's name kept in the temporary

}  // namespace

OutputFile::OutputFile(const std::string& path, AtName at)
    : path_(path), target_(at == AtName::Follow ? LinkTarget(path) : path) {
  const FileKind kind = at == AtName::Follow ? KindOfPath(target_) : KindOfName(target_);
  if (at == AtName::OwnFile && kind != FileKind::Missing && kind != FileKind::Regular) {
    error_ = "cannot write " + QuotedPath(path_) + ": " + kNotRegularFile;
    return;
  }
  if (kind == FileKind::Folder) {
    GiveUp(EISDIR);
    return;
  }
  inPlace_ = kind != FileKind::Missing && kind != FileKind::Regular;
  if (inPlace_) {
    const int fd = OpenInPlaceForWriting(target_);
    file_ = fd >= 0 ? StreamOnDescriptor(fd) : nullptr;
    if (file_ == nullptr) {
      const int why = errno;
      if (fd >= 0) CloseDescriptor(fd);
      GiveUp(why);
    }
    return;
  }
  const std::filesystem::path where(target_);
  const std::string stem = where.filename().string().substr(0, kTempNameStem);
  static unsigned counter = 0;
  // For shot.png in process 4242 the first name is .shot.png.4242-0.tmp. The counter is shared by
  // all OutputFiles of the process and moves on after a taken name, so each try differs.
  for (int tries = 0; tries < 100; ++tries) {
    const std::string name =
        "." + stem + "." + std::to_string(ProcessId()) + "-" + std::to_string(counter++) + ".tmp";
    temp_ = (where.parent_path() / name).string();
    const int fd = CreateNewFile(temp_);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) break;
    file_ = StreamOnDescriptor(fd);
    if (file_ == nullptr) {
      const int why = errno;
      CloseDescriptor(fd);
      GiveUp(why);
    }
    return;
  }
  const int why = errno;
  // The last name tried was not made here, so GiveUp must not remove it.
  temp_.clear();
  GiveUp(why);
}

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!temp_.empty()) std::remove(temp_.c_str());
}

bool OutputFile::Write(const void* data, std::size_t size) {
  if (file_ == nullptr) return false;
  if (size == 0 || std::fwrite(data, 1, size, file_) == size) return true;
  Failed();
  return false;
}

void OutputFile::Failed() {
  GiveUp(errno);
}

void OutputFile::GiveUp(int errorNumber) {
  if (error_.empty()) {
    error_ = "cannot write " + QuotedPath(path_) + ": " +
             (errorNumber != 0 ? std::strerror(errorNumber) : "write error");
  }
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) std::remove(temp_.c_str());
  temp_.clear();
}

bool OutputFile::Commit() {
  if (file_ == nullptr) return false;
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) {
    Failed();
    return false;
  }
  std::FILE* file = file_;
  // fclose releases the stream even when it fails; with file_ still set, GiveUp would close it
  // twice.
  file_ = nullptr;
  if (std::fclose(file) != 0) {
    Failed();
    return false;
  }
  if (!temp_.empty() && !RenameOver(temp_, target_)) {
    Failed();
    return false;
  }
  temp_.clear();
  return true;
}

std::string WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& fill,
                           AtName at) {
  OutputFile out(path, at);
  if (out.file() != nullptr) {
    // Cleared so that a `fill` failing without an errno is reported as "write error", not with an
    // older reason.
    errno = 0;
    if (!fill(out.file())) out.Failed();
  }
  out.Commit();
  return out.error();
}

}  // namespace hosts
