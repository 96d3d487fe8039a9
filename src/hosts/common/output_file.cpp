/*
 * Writes go to a temporary file that Commit renames over the target, or straight to the target
 * when it exists and is not a regular file. Failures after opening meet in GiveUp, which records
 * the reason, closes the stream and removes the temporary. From then on file_ is null, which makes
 * Write and Commit return false.
 */
#include "hosts/common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "hosts/common/quoted_input.h"
#include "hosts/common/waiting_open.h"

namespace hosts {

namespace {

constexpr std::size_t kTempNameStem = 64;  // characters of the file's name kept in the temporary

// The file a write to `path` replaces: a symbolic link's target, so that the link stays.
std::string Target(const std::string& path) {
  struct stat link {};
  if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path), target_(Target(path)) {
  struct stat st {};
  if (stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      GiveUp(EISDIR);
      return;
    }
    // A target that does not exist yet leaves this false and takes the temporary-file route.
    inPlace_ = !S_ISREG(st.st_mode);
  }
  if (inPlace_) {
    const int fd = OpenInPlaceForWriting(target_);
    file_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (file_ == nullptr) {
      // Saved first, because close may change errno.
      const int why = errno;
      if (fd >= 0) close(fd);
      GiveUp(why);
    }
    return;
  }
  const std::filesystem::path where(target_);
  const std::string stem = where.filename().string().substr(0, kTempNameStem);
  static unsigned counter = 0;
  for (int tries = 0; tries < 100; ++tries) {
    // For "out.png" in process 4321 the first name is ".out.png.4321-0.tmp"; the counter is shared
    // by all objects, so each attempt gets a new number.
    const std::string name =
        "." + stem + "." + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
    // The same folder keeps the rename within one file system, where it can replace the target in
    // one step.
    temp_ = (where.parent_path() / name).string();
    const int fd = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL refuses a name already in use, so an existing file is left alone and the next number
    // is tried.
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) break;
    file_ = fdopen(fd, "wb");
    if (file_ == nullptr) {
      const int why = errno;
      close(fd);
      GiveUp(why);
    }
    return;
  }
  const int why = errno;
  // No file was created here, so the name is dropped before GiveUp could unlink one belonging to
  // someone else.
  temp_.clear();
  GiveUp(why);
}

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!temp_.empty()) unlink(temp_.c_str());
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
  // The first error is kept; later failures are often only its consequences.
  if (error_.empty()) {
    error_ = "cannot write " + QuotedPath(path_) + ": " +
             (errorNumber != 0 ? std::strerror(errorNumber) : "write error");
  }
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

bool OutputFile::Commit() {
  if (file_ == nullptr) return false;
  // Cleared so that an earlier write error, seen only through ferror, is reported as "write error"
  // and not with a stale reason.
  errno = 0;
  if (std::fflush(file_) != 0 || std::ferror(file_)) {
    Failed();
    return false;
  }
  std::FILE* file = file_;
  // fclose ends the stream even when it fails, so the pointer is dropped first to keep GiveUp from
  // closing it twice.
  file_ = nullptr;
  if (std::fclose(file) != 0) {
    Failed();
    return false;
  }
  if (!temp_.empty() && std::rename(temp_.c_str(), target_.c_str()) != 0) {
    Failed();
    return false;
  }
  // With the name empty, the destructor leaves the committed file in place.
  temp_.clear();
  return true;
}

std::string WriteWholeFile(const std::string& path, const std::function<bool(std::FILE*)>& fill) {
  OutputFile out(path);
  if (out.file() != nullptr) {
    errno = 0;
    if (!fill(out.file())) out.Failed();
  }
  // After a failure this returns false at once and the first error stands.
  out.Commit();
  return out.error();
}

}  // namespace hosts
