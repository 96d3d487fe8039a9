// The calls on the system, on whichever it is (the Windows build runs these under wine): a file
// renamed over another replaces it, a new file refuses a taken name, kinds of files told apart, a
// file of its own read and written never through a link or into a folder, the local time, a file
// written whole over an old one through a temporary, and the logbook kept twice in a folder (its
// index replaced the second time).
#include "hosts/common/operating_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "hosts/common/file_lock.h"
#include "hosts/common/input_file.h"
#include "hosts/common/output_file.h"
#include "hosts/common/quoted_input.h"
#include "hosts/flight/logbook.h"
#include "hosts/window/logbook_store.h"

namespace {

namespace fs = std::filesystem;

/// A folder of its own for each test, removed after it.
class OperatingSystemTest : public ::testing::Test {
 protected:
  // The random number in the name keeps test processes that run side by side out of each other's
  // folders. Names() lists the whole folder, so a file left by another run would break the exact
  // listings the tests compare.
  void SetUp() override {
    std::random_device random;
    folder_ = fs::temp_directory_path() / ("korvelin-os-" + std::to_string(random()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // With an error code passed, remove_all does not throw, so a folder that cannot be removed
    // does not fail a test that has passed.
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  static void Write(const std::string& path, const std::string& text) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // next call already finds the whole file. Binary mode keeps Windows from turning a newline
    // into two bytes.
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so Read cannot tell a missing file
    // from an empty one. Names() shows which files exist.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  /// The names in the folder, one a line, sorted.
  std::string Names() const {
    // A directory iterator gives names in no set order; the set sorts them, so a test can compare
    // the listing as one string.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_))
      names.insert(e.path().filename().string());
    std::string out;
    for (const auto& n : names) out += n + "\n";
    return out;
  }

  fs::path folder_;
};

TEST_F(OperatingSystemTest, ARenameReplacesTheFileThere) {
  Write(Path("old"), "old text");
  Write(Path("new"), "new text");
  ASSERT_TRUE(hosts::RenameOver(Path("new"), Path("old")));
  EXPECT_EQ(Read(Path("old")), "new text");
  EXPECT_EQ(Names(), "old\n");
  // errno is cleared first so that a value left by an earlier call cannot pass for the one this
  // failure must set.
  errno = 0;
  EXPECT_FALSE(hosts::RenameOver(Path("gone"), Path("old")));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(Read(Path("old")), "new text");
}

TEST_F(OperatingSystemTest, ANewFileRefusesATakenName) {
  const int fd = hosts::CreateNewFile(Path("taken"));
  ASSERT_GE(fd, 0);
  // Closing leaves the empty file in the folder, and that file is what makes the name taken for
  // the second call.
  hosts::CloseDescriptor(fd);
  errno = 0;
  EXPECT_LT(hosts::CreateNewFile(Path("taken")), 0);
  EXPECT_EQ(errno, EEXIST);
}

TEST_F(OperatingSystemTest, KindsOfFiles) {
  Write(Path("file"), "x");
  fs::create_directory(folder_ / "folder");
  EXPECT_EQ(hosts::KindOfPath(Path("file")), hosts::FileKind::Regular);
  EXPECT_EQ(hosts::KindOfPath(Path("folder")), hosts::FileKind::Folder);
  EXPECT_EQ(hosts::KindOfPath(Path("missing")), hosts::FileKind::Missing);
  const int fd = hosts::OpenToRead(Path("file"), false);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(hosts::KindOfDescriptor(fd), hosts::FileKind::Regular);
  char byte = 0;
  EXPECT_EQ(hosts::ReadSome(fd, &byte, 1), 1);
  EXPECT_EQ(byte, 'x');
  // The file's single byte has been read, so the next read must give 0 for the end of the file,
  // not a negative count.
  EXPECT_EQ(hosts::ReadSome(fd, &byte, 1), 0);
  hosts::CloseDescriptor(fd);
  EXPECT_FALSE(hosts::IsStandardOutputFile(Path("file")));
}

TEST_F(OperatingSystemTest, AFileOfItsOwnIsReadAndWrittenNeverThroughALinkOrAFolder) {
  Write(Path("own"), "own text");
  Write(Path("target"), "the target's text");
  fs::create_directory(folder_ / "folder");
  // Names that exist but are no regular file; the loop below expects reading and writing to refuse
  // each of them.
  std::vector<std::string> others = {"folder"};
#ifndef _WIN32  // a player's Windows makes no symbolic links without an administrator
  fs::create_symlink(folder_ / "target", folder_ / "link");
  // Nothing named "gone" is ever made. KindOfName must still say Link, so it has to look at the
  // name itself; following the link would find nothing there.
  fs::create_symlink(folder_ / "gone", folder_ / "dangling");
  EXPECT_EQ(hosts::KindOfName(Path("link")), hosts::FileKind::Link);
  EXPECT_EQ(hosts::KindOfName(Path("dangling")), hosts::FileKind::Link);
  others.insert(others.end(), {"link", "dangling"});
#endif
  EXPECT_EQ(hosts::KindOfName(Path("own")), hosts::FileKind::Regular);
  EXPECT_EQ(hosts::KindOfName(Path("folder")), hosts::FileKind::Folder);
  EXPECT_EQ(hosts::KindOfName(Path("missing")), hosts::FileKind::Missing);
  std::string error;
  EXPECT_EQ(hosts::ReadRegularFile(Path("own"), error), "own text");
  EXPECT_EQ(hosts::ReadRegularFile(Path("missing"), error), std::nullopt);
  EXPECT_EQ(error, std::strerror(ENOENT));
  const auto fill = [](std::FILE* file) { return std::fputs("new", file) >= 0; };
  for (const std::string& name : others) {
    // Cleared on each turn, so the message of the name before cannot satisfy the check.
    error.clear();
    EXPECT_EQ(hosts::ReadRegularFile(Path(name), error), std::nullopt) << name;
    EXPECT_EQ(error, hosts::kNotRegularFile) << name;
    EXPECT_EQ(hosts::WriteWholeFile(Path(name), fill, hosts::AtName::OwnFile),
              "cannot write " + hosts::QuotedPath(Path(name)) + ": it is not a regular file")
        << name;
  }
  EXPECT_EQ(hosts::WriteWholeFile(Path("own"), fill, hosts::AtName::OwnFile), "");
  EXPECT_EQ(Read(Path("own")), "new");
  // "link" points at this file, so its unchanged text shows that the refused write did not go
  // through the link.
  EXPECT_EQ(Read(Path("target")), "the target's text");
  EXPECT_TRUE(fs::is_directory(folder_ / "folder"));
}

TEST_F(OperatingSystemTest, LocalTimeIsTheCLibrarys) {
  const std::time_t t = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
  const std::tm local = hosts::LocalTime(t);
  // localtime returns a pointer to storage shared between calls, so the value is copied at once.
  const std::tm expected = *std::localtime(&t);
  EXPECT_EQ(std::tie(local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min,
                     local.tm_sec),
            std::tie(expected.tm_year, expected.tm_mon, expected.tm_mday, expected.tm_hour,
                     expected.tm_min, expected.tm_sec));
  // mktime may rewrite its argument, hence the copy. It also reads the daylight saving flag, which
  // the comparison above leaves out.
  std::tm back = local;
  EXPECT_EQ(std::mktime(&back), t);
}

TEST_F(OperatingSystemTest, AWholeFileReplacesTheOldOneAndLeavesNoTemporary) {
  // The old text has 27 bytes and the new one 4, so writing in place without truncating would
  // leave an old tail behind.
  Write(Path("picture.png"), "an older and longer picture");
  const std::string error = hosts::WriteWholeFile(
      Path("picture.png"), [](std::FILE* file) { return std::fputs("new\n", file) >= 0; });
  EXPECT_EQ(error, "");
  EXPECT_EQ(Read(Path("picture.png")), "new\n");  // written as bytes: no line end changed
  EXPECT_EQ(Names(), "picture.png\n");
}

TEST_F(OperatingSystemTest, TheLogbookKeepsTwoGamesAndReplacesItsIndex) {
  // Only the score varies. The "game 1" result line carries it, and so does the closing line in
  // the end line's comment; the two must agree.
  const auto flight = [](int score) {
    return "korvelin-script 3\nstart 08:00:00\nmouse on\n60 game 1 from 5 score " +
           std::to_string(score) + " rated\n61.25 end  # ended=1 status=0 seconds=61.250000 " +
           "phase=ClosingScreen score=" + std::to_string(score) + "\n";
  };
  hosts::window::LogbookStore store(folder_);
  const std::string first = store.KeepRun(flight(50), {2025, 3, 14, 8, 0, 0}, "");
  ASSERT_NE(first, "") << store.error();
  const std::string second = store.KeepRun(flight(125), {2025, 3, 14, 8, 1, 0}, "");
  ASSERT_NE(second, "") << store.error();
  // The listing is sorted, so this expectation needs the index's name to sort before the flights'
  // names and the lock's name after them. The two starts, a minute apart, give the flights
  // different names in time order.
  EXPECT_EQ(Names(), std::string(hosts::window::kIndexName) + "\n" + first + "\n" + second + "\n" +
                         std::string(hosts::window::kLockName) + "\n");
  // A second store on the same folder must get its entries from the files, not from what the first
  // holds in memory.
  hosts::window::LogbookStore again(folder_);
  ASSERT_TRUE(again.Load()) << again.error();
  ASSERT_EQ(again.entries().size(), 2u);
  EXPECT_EQ(again.entries()[0].file, second);  // the best first
  EXPECT_EQ(Read(Path(first)), flight(50));
}

TEST_F(OperatingSystemTest, AFileLockIsHeldByOneAtATime) {
  const std::string path = Path("lock");
  {
    const hosts::FileLock held(path);
    ASSERT_TRUE(held.held()) << held.error();
    // Both locks belong to one process, so the refusal must work between two objects and not just
    // between processes. POSIX record locks taken with fcntl would let the second one through.
    const hosts::FileLock other(path, 0);
    EXPECT_FALSE(other.held());
    EXPECT_EQ(other.error(),
              "cannot lock " + hosts::QuotedPath(path) + ": another korvelin holds it");
  }
  // The block's end has destroyed both earlier locks, so the same path can be locked again,
  // whether or not the file itself is still there.
  const hosts::FileLock after(path, 0);
  EXPECT_TRUE(after.held()) << "let go with the first: " << after.error();
  const hosts::FileLock folder(folder_.string(), 0);
  EXPECT_FALSE(folder.held()) << "a folder is no lock file";
}

}  // namespace
