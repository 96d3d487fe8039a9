/*
 * Turns recorded input into script text, one line per event, and sends it to a file, to memory or
 * to both. Event methods build a line and pass it through Line and Write to WriteOut, the one
 * place where bytes leave. Two things delay a line: the latest mouse move waits for a later moment
 * or another line, and lines behind an undecided screenshot queue in held_. Both keep the order of
 * the input. The first failure is kept in error_ and ends output to the file, while text kept in
 * memory goes on growing.
 */
#include "hosts/flight/writer.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>

#include "hosts/common/operating_system.h"
#include "hosts/common/quoted_input.h"
#include "hosts/common/waiting_open.h"
#include "hosts/flight/vocabulary.h"

namespace hosts::flight {

using namespace platform;  // a host speaks the machine's terms throughout

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

/// "." and the nine digits of a part of a second, trailing zeros dropped; "" for none.
std::string Decimals(Cycles withinSecond) {
  // Nanoseconds are finer than cycles (20.8 ns), so the nearest one reads back as the same cycle.
  const std::int64_t nanos =
      (2 * withinSecond * kNanosPerSecond + kCyclesPerSecond) / (2 * kCyclesPerSecond);
  // A part of a second is at most one cycle short of a whole one, so rounding never reaches
  // 1,000,000,000 and nine digits are enough.
  if (nanos == 0) return "";
  char digits[32];
  std::snprintf(digits, sizeof digits, ".%09lld", static_cast<long long>(nanos));
  std::string out = digits;
  // Some digit is nonzero here, so the point is never left bare: ".500000000" becomes ".5", and
  // one cycle, 20.8 ns, stays ".000000021".
  out.erase(out.find_last_not_of('0') + 1);
  return out;
}

/// The lines that set the shift state's bits, the modifiers first.
struct ShiftLines {
  Command command;
  std::span<const BitWord> words;
};
constexpr ShiftLines kShiftLines[] = {{Command::Hold, kModifierWords}, {Command::Lock, kLockWords}};

/// The words joined by spaces.
std::string Joined(std::initializer_list<std::string_view> words) {
  // The words may view temporaries, such as a std::to_string result: the text is copied before the
  // caller's full expression ends.
  std::string line;
  for (std::string_view word : words) {
    if (!line.empty()) line += ' ';
    line += word;
  }
  return line;
}

}  // namespace

std::string ScriptSeconds(Cycles at) {
  return std::to_string(at / kCyclesPerSecond) + Decimals(at % kCyclesPerSecond);
}

std::string ScriptTimeOfDay(std::int64_t cycleOfDay) {
  const std::int64_t seconds = cycleOfDay / kCyclesPerSecond;
  char clock[48];
  // Half a second past noon is 43200 whole seconds, giving "12:00:00", and the remainder adds
  // ".5".
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return clock + Decimals(cycleOfDay % kCyclesPerSecond);
}

ScriptRecorder::~ScriptRecorder() {
  // Reached with a file still open only when neither Finish nor Abandon ran; a waiting move and
  // held lines are then not written.
  if (file_ != nullptr) std::fclose(file_);
}

bool ScriptRecorder::Open(const std::string& path) {
  path_ = path;
  int fd = -1;
  const FileKind kind = KindOfPath(path);
  // /dev/stdout, or the very file standard output goes to.
  if (path == kStandardOutputName || IsStandardOutputFile(path)) {
    // Through standard output itself, so that its position (a shell's >> appends) is kept.
    onStandardOutput_ = true;
    fd = DuplicateStandardOutput();
  } else if (kind == FileKind::Missing) {
    fd = CreateNewFile(path);
    // Only a file created here may be removed by Abandon; the symbolic link's target below leaves
    // made_ false and is kept.
    made_ = fd >= 0;
    if (fd < 0 && errno == EEXIST) {  // a symbolic link to no file yet: its target is made
      fd = CreateOrOpenFile(path);
      emptyAtBegin_ = true;
    }
  } else if (kind == FileKind::Folder) {
    // fd stays -1, so the common failure path below reports this errno.
    errno = EISDIR;
  } else if (kind == FileKind::Regular) {
    fd = OpenToWrite(path, false);
    emptyAtBegin_ = true;
  } else {
    fd = OpenInPlaceForWriting(path);
  }
  if (fd >= 0) {
    file_ = StreamOnDescriptor(fd);
    if (file_ == nullptr) {
      // Closing the descriptor may change errno, and Failed needs the reason the stream could not
      // be made.
      const int why = errno;
      CloseDescriptor(fd);
      errno = why;
    }
  }
  if (file_ == nullptr) Failed();
  return file_ != nullptr;
}

void ScriptRecorder::Abandon() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  // Once Begin has run the file holds part of a flight, so it stays.
  if (made_ && !begun_) std::remove(path_.c_str());
}

void ScriptRecorder::OpenInMemory() {
  inMemory_ = true;
}

void ScriptRecorder::Begin(std::int64_t startCycleOfDay, bool mouseInstalled) {
  begun_ = true;
  // When emptying fails, error_ is set first, so the lines below never reach the file and its old
  // content is not mixed with them.
  if (emptyAtBegin_ && file_ != nullptr && !EmptyFile(file_)) Failed();
  Write(Joined({kFormatWord, std::to_string(kNewestVersion)}) + "\n");
  Write(Joined({kMadeByWord, madeBy_}) + "\n");
  Write(kCommentMark +
        std::string(" A flight recorded by korvelin. Replay: korvelin-sim --script FILE, or "
                    "korvelin --replay FILE\n"));
  Write(Joined({kStartWord, ScriptTimeOfDay(startCycleOfDay)}) + "\n");
  Write(Joined({kMouseWord, OnOffWord(mouseInstalled)}) + "\n");
  Flush();
}

void ScriptRecorder::MouseAt(Cycles at, int x, int y) {
  // Moves at the same cycle overwrite each other: positions 10,10 then 12,11 at one moment leave
  // only "move 12 11".
  if (moveWaiting_ && moveAt_ != at) WriteMove();
  moveWaiting_ = true;
  moveAt_ = at;
  moveX_ = x;
  moveY_ = y;
}

void ScriptRecorder::Button(Cycles at, int bits, bool down) {
  const Command command = down ? Command::Press : Command::Release;
  // One call may carry several bits; left and right together give two lines at the same moment, in
  // table order. Bits outside the table give none.
  for (const BitWord& b : kButtonWords)
    if (bits & b.bit) Line(at, Joined({WordOf(command), b.word}));
}

void ScriptRecorder::Esc(Cycles at, std::uint8_t shiftState) {
  for (const ShiftLines& lines : kShiftLines) {
    for (const BitWord& s : lines.words) {
      const bool on = (shiftState & s.bit) != 0;
      // Compares with the state the earlier lines left, so a Shift still held since the last Esc
      // is not written again, while one let go gets an "off" line before the key line.
      if (on != ((shiftState_ & s.bit) != 0))
        Line(at, Joined({WordOf(lines.command), s.word, OnOffWord(on)}));
    }
  }
  shiftState_ = shiftState;
  Line(at, Joined({WordOf(Command::Key), kEscWord}));
}

void ScriptRecorder::WindowClosed(Cycles at) {
  Line(at, std::string(WordOf(Command::WindowClosed)));
}

void ScriptRecorder::Shot(Cycles at, const std::string& name) {
  // The move came before the screenshot, so it must go out, or join the queue, ahead of it.
  if (moveWaiting_) WriteMove();
  held_.push_back({Joined({ScriptSeconds(at), WordOf(Command::Shot), name}) + "\n", name});
}

void ScriptRecorder::ShotSaved(const std::string& name, bool saved) {
  for (HeldLine& line : held_) {
    // Takes the oldest undecided screenshot of that name, so two of one name are settled in the
    // order they were taken.
    if (line.shot != name) continue;
    line.shot.clear();
    // The emptied entry stays in its place and later writes out as nothing.
    if (!saved) line.text.clear();
    break;
  }
  ReleaseHeld();
}

void ScriptRecorder::Game(const GameResult& game) {
  const std::string how(game.end == GameEnd::Rated ? kRatedWord : kEarlyWord);
  Line(game.at,
       Joined({kGameWord, std::to_string(game.number), kGameFromWord, ScriptSeconds(game.tookOff),
               kGameScoreWord, std::to_string(game.score), how}) +
           "  " + kCommentMark + " " + GameWords(game.score, game.end));
}

void ScriptRecorder::End(Cycles at, const std::string& note) {
  const std::string end(WordOf(Command::End));
  Line(at, note.empty() ? end : end + "  " + kCommentMark + " " + note);
  Flush();
}

void ScriptRecorder::Flush() {
  if (moveWaiting_) WriteMove();
  // Lines in held_ are not part of this: they reach the stream only when their screenshot is
  // decided.
  if (file_ != nullptr && error_.empty() && std::fflush(file_) != 0) Failed();
}

bool ScriptRecorder::Finish() {
  for (HeldLine& line : held_) {
    if (line.shot.empty()) continue;
    // With no screenshot undecided, ReleaseHeld drains the whole queue, and the waiting move,
    // newer than all of it, then goes straight out in Flush.
    line.shot.clear();
    line.text.clear();
  }
  ReleaseHeld();
  Flush();
  if (file_ != nullptr) {
    if (std::fclose(file_) != 0 && error_.empty()) Failed();
    // Cleared even when fclose fails, since the stream is gone either way and the destructor must
    // not close it again.
    file_ = nullptr;
  }
  return error_.empty();
}

std::string ScriptRecorder::TakeText() {
  std::string taken;
  taken.swap(text_);
  return taken;
}

void ScriptRecorder::Line(Cycles at, const std::string& command) {
  if (moveWaiting_) WriteMove();
  Write(Joined({ScriptSeconds(at), command}) + "\n");
}

void ScriptRecorder::WriteMove() {
  moveWaiting_ = false;
  Write(Joined({ScriptSeconds(moveAt_), WordOf(Command::Move), std::to_string(moveX_),
                std::to_string(moveY_)}) +
        "\n");
}

void ScriptRecorder::Write(const std::string& text) {
  // Once anything is held, every later line must queue behind it, or it would overtake the earlier
  // ones.
  if (!held_.empty()) {
    held_.push_back({text, ""});
    return;
  }
  WriteOut(text);
}

void ScriptRecorder::ReleaseHeld() {
  // Stops at the next undecided screenshot: with A and B held, settling B first releases nothing,
  // and settling A then releases both.
  while (!held_.empty() && held_.front().shot.empty()) {
    WriteOut(held_.front().text);
    held_.pop_front();
  }
}

void ScriptRecorder::WriteOut(const std::string& text) {
  // Memory comes before the error check, so a failed file does not cut the copy short.
  if (inMemory_ || alsoInMemory_) text_ += text;
  if (inMemory_) return;
  if (file_ == nullptr || !error_.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) Failed();
}

void ScriptRecorder::Failed() {
  // Later failures keep the first reason. errno must still be that of the failed call, so nothing
  // may come between it and this.
  if (error_.empty()) {
    const std::string name = onStandardOutput_ && path_ == kStandardOutputName
                                 ? std::string("standard output")
                                 : QuotedPath(path_);
    error_ = "cannot write " + name + " (" + std::strerror(errno) + ")";
  }
}

}  // namespace hosts::flight
