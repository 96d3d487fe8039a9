// korvelin-sim as a careless user or an attacker meets it: files that cannot be written (a full
// disk, a folder in the way), options and scripts it must refuse, and its memory over a long run.
// Every case ends with its documented status and one line, and leaves no partial file.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "hosts/common/quoted_input.h"
#include "hosts/flight/reader.h"
#include "sim_folder.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

namespace fs = std::filesystem;
using testing_support::Lines;
using testing_support::ReadFile;

/// Every occurrence of "{dir}" in `text` replaced by `dir`.
std::string InFolder(std::string text, const std::string& dir) {
  for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
  return text;
}

/// Files left anywhere under `dir` whose names say they were never finished.
std::vector<std::string> Leftovers(const fs::path& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::end(it); it.increment(ec))
    if (it->path().extension() == ".tmp") found.push_back(it->path().string());
  return found;
}

class SimFaultsTest : public testing_support::SimFolderTest {
 protected:
  void TearDown() override {
    if (mounted_) umount2(small_.c_str(), MNT_DETACH);
    SimFolderTest::TearDown();
  }

  /// A file system of 256 KiB at {dir}/small, or "" with the reason it cannot be had.
  std::string MountSmallDisk() {
    small_ = (dir / "small").string();
    fs::create_directories(small_);
    if (mount("tmpfs", small_.c_str(), "tmpfs", 0, "size=256k") != 0) return std::strerror(errno);
    mounted_ = true;
    return "";
  }
  void UnmountSmallDisk() {
    if (mounted_) umount2(small_.c_str(), MNT_DETACH);
    mounted_ = false;
  }

  /// Empties the folder between the rows of a table.
  void Clear() {
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
  }

  /// Runs korvelin-sim with `args` (shell words, "{dir}" standing for the folder; a redirection
  /// in them wins over the capture), --out {dir} unless they name another, and the script when
  /// not empty.
  testing_support::SimRun Run(const std::string& args, const std::string& script) {
    if (!script.empty()) std::ofstream(dir / "script", std::ios::binary) << script;
    const bool out = args.find("--out") == std::string::npos;
    const std::string cmd = std::string(KORVELIN_SIM) + (out ? " --out " + dir.string() : "") +
                            (script.empty() ? "" : " --script " + (dir / "script").string()) +
                            " >" + (dir / "stdout").string() + " 2>" + (dir / "stderr").string() +
                            " " + InFolder(args, dir.string());
    testing_support::SimRun run;
    const int raw = std::system(cmd.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(dir / "stdout");
    run.err = ReadFile(dir / "stderr");
    return run;
  }

  bool mounted_ = false;
  std::string small_;
};

TEST_F(SimFaultsTest, EveryFaultEndsWithItsStatusAndOneLineAndNoPartialFile) {
  constexpr int kRan = 1, kNotRun = 0;
  const struct {
    std::string args;
    std::string script;
    int status;
    std::string line;                 // a part of the one line on standard error; "": none
    int closing;                      // whether the run's closing line reaches standard output
    std::vector<std::string> absent;  // files under {dir} that must not be left
    bool smallDisk = false;           // a 256 KiB file system at {dir}/small
  } cases[] = {
      // clang-format off
      // Files that cannot be written: status 1, the file named, after the closing line.
      {"--limit 5 --trace /dev/full", "", 1,
       "cannot write '/dev/full': No space left on device", kRan, {}},
      {"--limit 5 --wav /dev/full", "", 1,
       "cannot write '/dev/full': No space left on device", kRan, {}},
      {"--limit 2 >/dev/full", "", 1,
       "cannot write the closing line to standard output: No space left on device", kNotRun, {}},
      {"--limit 2 --trace {dir}/trace >&-", "", 1,
       "cannot write the closing line to standard output: Bad file descriptor", kNotRun, {}},
      {"--limit 2 --wav {dir}", "", 1, "Is a directory", kRan, {"final.json"}},
      {"--limit 2 --trace {dir}/no/such/folder/trace", "", 1, "No such file or directory", kRan,
       {"final.json"}},
      {"--limit 2 --out {dir}/stdout", "1 snap a\n", 1, "cannot make folder", kRan, {}},
      {"--limit 3 --sprites {dir}/stdout", "", 1, "cannot make folder", kRan, {}},
      // A full disk: snapshots stop at the first that does not fit, none of its files is left,
      // nor the trace or sound of the stopped run.
      {"--limit 6 --out {dir}/small", "1 snap a\n2 snap b\n3 snap c\n", 1,
       "cannot write '{dir}/small/b.pix': No space left on device", kRan,
       {"small/b.png", "small/b.pix", "small/b.json", "small/c.png", "small/final.png"}, true},
      {"--limit 60 --trace {dir}/small/trace --wav {dir}/small/sound.wav", "", 1,
       "cannot write '{dir}/small/sound.wav': No space left on device", kRan,
       {"small/trace", "small/sound.wav", "final.json"}, true},
      // Limits the clock cannot hold, and sound longer than a WAV file holds: nothing runs.
      {"--limit nan", "", 2, "--limit wants seconds above 0 and at most 1e11, not 'nan'", kNotRun,
       {"final.json"}},
      {"--limit inf", "", 2, "not 'inf'", kNotRun, {"final.json"}},
      {"--limit 1e20", "", 2, "not '1e20'", kNotRun, {"final.json"}},
      {"--limit 100000000001", "", 2, "not '100000000001'", kNotRun, {"final.json"}},
      {"--limit 0", "", 2, "not '0'", kNotRun, {"final.json"}},
      {"--limit ''", "", 2, "not ''", kNotRun, {"final.json"}},
      {"--limit 5s", "", 2, "not '5s'", kNotRun, {"final.json"}},
      {"--limit 44739 --wav {dir}/sound.wav", "", 2,
       "--wav holds at most 44738 s of sound (the 4 GiB of a WAV file), not --limit '44739'",
       kNotRun, {"sound.wav", "final.json"}},
      // Scripts that cannot be read are refused, never taken as shorter ones.
      {"--script {dir}", "", 2, "cannot read script '{dir}': Is a directory", kNotRun,
       {"final.json"}},
      {"--script {dir}/none", "", 2, "cannot read script '{dir}/none': No such file or directory",
       kNotRun, {"final.json"}},
      {"--script - <&-", "", 2, "cannot read the script from standard input: Bad file descriptor",
       kNotRun, {"final.json"}},
      {"--script - <{dir}", "", 2, "cannot read the script from standard input: Is a directory",
       kNotRun, {"final.json"}},
      {"", "0 snap a\n1 " + std::string(1'000'000, 'x') + "\n", 2,
       "script line 2: longer than 4096 characters", kNotRun, {"a.json", "final.json"}},
      // Nothing asked for is lost: a name taken twice, a phase the program has not.
      {"", "0 snap a\n1 snap a\n", 2,
       "script line 2: snapshot name 'a' used again (first at line 1)", kNotRun, {"a.json"}},
      {"", "\n3 snap final\n", 2,
       "script line 2: snapshot name 'final' is the closing snapshot's", kNotRun, {"final.json"}},
      {"", "0 on TitleMenu snap t\n1 snap t-1\n", 2,
       "script line 2: snapshot name 't-1' used again (first at line 1)", kNotRun, {"t-1.json"}},
      {"", "0 snap t-2\n1 on Rating snap t\n", 2,
       "script line 2: snapshot names 't-N' include one used at line 1", kNotRun, {"t-2.json"}},
      {"", "0 on Nowhere snap x\n", 2, "script line 1: unknown phase 'Nowhere'", kNotRun,
       {"final.json"}},
      // Messages safe for a terminal: control characters escaped, at most 80 characters quoted.
      {"", "0 \x1b[2J\x1b]0;owned\x07 quit\n", 2,
       "script line 1: unknown command '\\x1b[2J\\x1b]0;owned\\x07'", kNotRun, {}},
      {"", "0 snap " + std::string(3000, 'n') + "\n", 2,
       "script line 1: bad snapshot name '" + std::string(80, 'n') + "'...", kNotRun, {}},
      {"--start \"$(printf '\\033[31m')\"", "", 2, "--start wants HH:MM:SS, not '\\x1b[31m'",
       kNotRun, {}},
      {"\"$(printf -- '--\\033[31m')\"", "", 2, "not expected: --\\x1b[31m", kNotRun, {}},
      // Numbers are decimal and nothing else: no hexadecimal, octal or binary forms.
      {"--limit 0x10", "", 2, "--limit wants seconds above 0 and at most 1e11, not '0x10'",
       kNotRun, {"final.json"}},
      {"--limit ' 5'", "", 2, "not ' 5'", kNotRun, {"final.json"}},
      {"--pilot 0x10", "", 2, "--pilot wants a number of games from 1 to 1000, not '0x10'",
       kNotRun, {"final.json"}},
      {"--pilot 0b1", "", 2, "not '0b1'", kNotRun, {"final.json"}},
      {"--pilot 1001", "", 2, "not '1001'", kNotRun, {"final.json"}},
      {"--pilot 08 --limit 1", "", 0, "", kRan, {}},  // eight games, not a bad octal number
      {"--frames 0x1 2 {dir}/f", "", 2, "--frames wants FROM TO DIR", kNotRun, {"f"}},
      // A script's errors name it, as the window's do; the name is escaped like the rest.
      {"", "0 jump\n", 2, "'{dir}/script': script line 1: unknown command 'jump'", kNotRun,
       {"final.json"}},
      {"--script '{dir}/a\xe2\x80\xae" "b'", "", 2,
       "cannot read script '{dir}/a\\u202eb': No such file or directory", kNotRun, {}},
      // A recording cut short runs up to its last whole line, the cut one named in a warning.
      {"--limit 3", "korvelin-script 2\n1 snap a\n2 snap b\n2.5 sn", 0,
       "warning: '{dir}/script': script line 4: left out: no newline ends it (a flight cut short)",
       kRan, {}},
      {"--limit 3", "korvelin-script 2\n1 move 245 96\n2 move 245 9", 0, "script line 3: left out",
       kRan, {}},
      // A byte order mark before the first line is no part of it.
      {"--limit 2", "\xef\xbb\xbfkorvelin-script 2\n1 snap a\n", 0, "", kRan, {}},
      // A snapshot the run ended before is named in one warning at the end.
      {"--limit 2", "1 snap a\n5 snap late\n9 snap later\n", 0,
       "warning: the run ended at 2.0", kRan, {"late.json", "later.json"}},
      // clang-format on
  };
  int leftOut = 0;
  std::string whyLeftOut;
  for (const auto& c : cases) {
    const std::string row = c.args + " | " + ::testing::PrintToString(c.script);
    Clear();
    if (c.smallDisk) {
      if (const std::string why = MountSmallDisk(); !why.empty()) {
        ++leftOut, whyLeftOut = why;
        continue;
      }
    }
    const auto run = Run(c.args, c.script);
    EXPECT_EQ(run.status, c.status) << row << "\n" << run.err;
    const auto errLines = Lines(run.err);
    for (char ch : run.err)
      EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << row << "\n" << run.err;
    if (c.line.empty()) {
      EXPECT_EQ(run.err, "") << row;
    } else {
      ASSERT_EQ(errLines.size(), 1u) << row << "\n" << run.err;
      EXPECT_EQ(errLines[0].rfind("korvelin-sim: ", 0), 0u) << row << "\n" << run.err;
      EXPECT_NE(run.err.find(InFolder(c.line, dir.string())), std::string::npos) << row << "\n"
                                                                                 << run.err;
    }
    if (c.closing == kRan) {
      EXPECT_TRUE(run.out.starts_with("ended=")) << row << "\n" << run.out;
      EXPECT_EQ(Lines(run.out).size(), 1u) << row << "\n" << run.out;
    } else {
      EXPECT_EQ(run.out, "") << row;
    }
    for (const std::string& file : c.absent) EXPECT_FALSE(fs::exists(dir / file)) << row << file;
    EXPECT_EQ(Leftovers(dir), std::vector<std::string>{}) << row;
    UnmountSmallDisk();
  }
  if (leftOut > 0)
    std::printf("%d rows need a small file system, left out: mount: %s\n", leftOut,
                whyLeftOut.c_str());
}

/// The peak resident memory of korvelin-sim run with `args`, in KiB, as the kernel accounted it
/// for the child; -1 when it did not exit with status 0.
long PeakKibOf(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = KORVELIN_SIM;
  argv.push_back(program.data());
  std::vector<std::string> words = args;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// The sound is written as it is made: ten times the length takes no more memory. Kept whole it
// would take 2 bytes a sample twice over, some 100 MiB more for the longer run.
TEST_F(SimFaultsTest, ALongSoundFileTakesNoMoreMemoryThanAShortOne) {
  constexpr long kGrowthAllowedKib = 16 * 1024;
  const auto peakFor = [&](int seconds) {
    const std::string wav = (dir / (std::to_string(seconds) + ".wav")).string();
    const long peak = PeakKibOf(
        {"--out", dir.string(), "--limit", std::to_string(seconds), "--wav", wav, "--script", "-"});
    EXPECT_GT(peak, 0) << seconds << " s";
    // Header and whole samples up to the run's end, a little past the limit.
    const auto bytes = static_cast<long>(fs::file_size(wav));
    EXPECT_GE(bytes, 44 + 2 * 48000L * seconds);
    EXPECT_LT(bytes, 44 + 2 * 48000L * (seconds + 1));
    fs::remove(wav);
    return peak;
  };
  const long shortRun = peakFor(60);
  const long longRun = peakFor(600);
  std::printf("peak resident memory: %ld KiB for 60 s of sound, %ld KiB for 600 s\n", shortRun,
              longRun);
  EXPECT_LT(longRun, shortRun + kGrowthAllowedKib);
}

// A long flight is read in a compact form: a million lines of moves take a few dozen bytes a
// line more than a hundred thousand, not the hundreds that strings and copies of them would.
TEST_F(SimFaultsTest, ALongFlightTakesLittleMemoryALine) {
  if (kUnderAddressSanitizer) {
    // Its allocator keeps what is freed in quarantine, so the peak is not the reader's own: the
    // everyday build measures it.
    GTEST_SKIP() << "memory a line is measured without AddressSanitizer";
  }
  constexpr long kMostBytesALine = 40;
  const auto peakFor = [&](int lines) {
    const fs::path path = dir / (std::to_string(lines) + ".flight");
    {
      std::ofstream out(path);
      out << "korvelin-script 2\n";
      for (int i = 0; i < lines; ++i) {
        char line[64];  // a move a millisecond
        std::snprintf(line, sizeof line, "%d.%03d move %d %d\n", i / 1000, i % 1000, i % 640,
                      i % 200);
        out << line;
      }
    }
    const long peak = PeakKibOf({"--out", dir.string(), "--limit", "1", "--script", path.string()});
    EXPECT_GT(peak, 0) << lines << " lines";
    fs::remove(path);
    return peak;
  };
  const long fewer = peakFor(100'000);
  const long more = peakFor(1'000'000);
  std::printf("peak resident memory: %ld KiB for 100000 lines, %ld KiB for 1000000\n", fewer, more);
  EXPECT_LT((more - fewer) * 1024, 900'000 * kMostBytesALine);
}

/// korvelin-sim started with `args` and its output in files of `dir`; Wait gives its status.
class SimInBackground {
 public:
  SimInBackground(const std::vector<std::string>& args, const fs::path& dir)
      : out_(dir / "stdout"), err_(dir / "stderr") {
    std::vector<std::string> words = {KORVELIN_SIM, "--out", dir.string()};
    words.insert(words.end(), args.begin(), args.end());
    fs::remove(out_);
    fs::remove(err_);
    child_ = fork();
    if (child_ == 0) {
      std::freopen(out_.c_str(), "w", stdout);
      std::freopen(err_.c_str(), "w", stderr);
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~SimInBackground() {
    if (child_ > 0) Wait();
  }

  /// Waits until standard error holds `text` (a minute at most, or until the program ends);
  /// whether it does.
  bool WaitToSay(const std::string& text) {
    for (int i = 0; i < 600; ++i) {
      if (ReadFile(err_).find(text) != std::string::npos) return true;
      if (waitpid(child_, &status_, WNOHANG) == child_) {
        child_ = -1;
        return ReadFile(err_).find(text) != std::string::npos;
      }
      usleep(100'000);
    }
    return false;
  }
  /// Its exit status once it has ended (-1: killed by a signal).
  int Wait() {
    if (child_ > 0) waitpid(child_, &status_, 0);
    child_ = -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  std::string out() const { return ReadFile(out_); }
  std::string err() const { return ReadFile(err_); }

 private:
  fs::path out_, err_;
  pid_t child_ = -1;
  int status_ = 0;
};

// A FIFO given as the script or as a file to write waits for its other end, and one line says
// so first; then the run goes as with any file.
TEST_F(SimFaultsTest, AFifoSaysWhatItWaitsFor) {
  const fs::path fifo = dir / "fifo";
  const struct {
    std::vector<std::string> args;
    std::string notice;
    bool written;  // the test writes the script into the FIFO; else reads what the run writes
  } cases[] = {
      {{"--script", fifo.string(), "--limit", "3"},
       "korvelin-sim: waiting for '" + fifo.string() + "' to be written (a FIFO)\n",
       true},
      {{"--wav", fifo.string(), "--limit", "1"},
       "korvelin-sim: waiting for a reader of '" + fifo.string() + "' (a FIFO)\n",
       false},
      {{"--trace", fifo.string(), "--limit", "1"},
       "korvelin-sim: waiting for a reader of '" + fifo.string() + "' (a FIFO)\n",
       false},
  };
  for (const auto& c : cases) {
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    SimInBackground run(c.args, dir);
    ASSERT_TRUE(run.WaitToSay(c.notice)) << c.args[0] << ": " << run.err();
    std::string read;
    if (c.written) {
      std::ofstream(fifo) << "1 quit\n";
    } else {
      read = ReadFile(fifo);
    }
    EXPECT_EQ(run.Wait(), 0) << c.args[0] << ": " << run.err();
    EXPECT_EQ(run.err(), c.notice) << c.args[0];
    EXPECT_TRUE(run.out().starts_with(c.written ? "ended=1 status=0 seconds=1.0" : "ended=0"))
        << c.args[0] << ": " << run.out();
    if (!c.written) {
      EXPECT_FALSE(read.empty()) << c.args[0];
    }
  }
}

// What a message shows of outside input.
TEST(QuotedInputTest, ShowsAtMost80CharactersWithControlsEscaped) {
  const std::string ue = "\xc3\xbc";  // u with diaeresis, two bytes
  const struct {
    std::string input, shown;
  } cases[] = {
      {"", "''"},
      {"plain words", "'plain words'"},
      {"a\x1b[31mb\x07", "'a\\x1b[31mb\\x07'"},
      {"tab\tnew\nline\r", "'tab\\tnew\\nline\\r'"},
      {"back\\slash", "'back\\\\slash'"},
      {std::string("nul\0x", 5), "'nul\\x00x'"},
      {"\x7f", "'\\x7f'"},
      {ue + "\xe2\x82\xac\xf0\x9f\x9b\xa9", "'" + ue + "\xe2\x82\xac\xf0\x9f\x9b\xa9'"},
      {"\xc2\x9b[2J", "'\\xc2\\x9b[2J'"},     // a C1 control: CSI
      {"\xff\xfe", "'\\xff\\xfe'"},           // no UTF-8
      {"\xe2\x82", "'\\xe2\\x82'"},           // cut short
      {"\xc0\x9b", "'\\xc0\\x9b'"},           // an overlong ESC
      {"\xed\xa0\x80", "'\\xed\\xa0\\x80'"},  // a surrogate
      // What prints as nothing but turns or hides the text around it; its neighbours print.
      {"abc\xe2\x80\xae"
       "exe.txt",
       "'abc\\u202eexe.txt'"},  // right-to-left override
      {"\xef\xbb\xbf"
       "0",
       "'\\ufeff0'"},  // byte order mark
      {"\xe2\x80\x8f\xe2\x81\xa6\xe2\x80\xa8\xd8\x9c", "'\\u200f\\u2066\\u2028\\u061c'"},
      {"\xe2\x80\xa7\xe2\x80\xb0\xe2\x81\xb0", "'\xe2\x80\xa7\xe2\x80\xb0\xe2\x81\xb0'"},
      // Tags spell hidden words; the soft hyphen, the grapheme joiner, the Hangul fillers, the
      // Mongolian vowel separator, the blank braille cell and a variation selector show as
      // nothing or as a blank; the characters beside each range print.
      {"a\xf3\xa0\x81\x81\xf3\xa0\x81\xbfz", "'a\\U000e0041\\U000e007fz'"},
      {"\xc2\xad\xcd\x8f\xe1\x85\x9f\xe3\x85\xa4\xe1\xa0\x8e\xe2\xa0\x80\xef\xb8\x8f",
       "'\\u00ad\\u034f\\u115f\\u3164\\u180e\\u2800\\ufe0f'"},
      {"\xc2\xac\xcd\x90\xe2\xa0\x81\xf3\xa0\x80\x80\xf3\xa1\x80\x80",
       "'\xc2\xac\xcd\x90\xe2\xa0\x81\\U000e0000\xf3\xa1\x80\x80'"},
      {std::string(80, 'a'), "'" + std::string(80, 'a') + "'"},
      {std::string(81, 'a'), "'" + std::string(80, 'a') + "'..."},
      {std::string(100'000'000, 'a'), "'" + std::string(80, 'a') + "'..."},
      {std::string(79, 'a') + "\x1b\x1b", "'" + std::string(79, 'a') + "\\x1b'..."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hosts::QuotedInput(c.input), c.shown) << ::testing::PrintToString(c.input);
  std::string longUe;
  for (int i = 0; i < 90; ++i) longUe += ue;
  EXPECT_EQ(hosts::QuotedInput(longUe), "'" + longUe.substr(0, 160) + "'...");
}

/// A stream that gives `text` and then fails as a disk or a pipe can fail.
class FailingAfter : public std::streambuf {
 public:
  explicit FailingAfter(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  int_type underflow() override { throw std::runtime_error("read failed"); }

 private:
  std::string text_;
};

// A read that fails, at a line's start or in the middle of a long one, is an error of that line,
// never the end of a shorter script.
TEST(ScriptReadTest, AReadThatFailsIsAnErrorNotTheEnd) {
  const std::string texts[] = {"0 snap a\n1 snap b\n", "0 snap a\n1 snap b\n2 sn",
                               "0 snap a\n1 snap b\n2 snap " + std::string(3000, 'c')};
  for (const std::string& text : texts) {
    FailingAfter buffer(text);
    std::istream in(&buffer);
    const hosts::flight::ParsedScript parsed = hosts::flight::ParseScript(in);
    ASSERT_TRUE(parsed.error) << text.size();
    EXPECT_EQ(parsed.error->Message(), "script line 3: the script could not be read");
    EXPECT_TRUE(parsed.events.empty());
  }
}

}  // namespace
