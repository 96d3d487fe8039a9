// korvelin in a web page: the machine side of the page's host, the shared real-time host
// (realtime/realtime_host.h) over the page's devices. Implements:
//   pacing    - waits suspend the WebAssembly stack (Asyncify) on the page's clock,
//               performance.now(), and end as soon as the page has input; caught up, the machine
//               sleeps until the next picture is due (realtime_host.h), and at the title panel
//               only until the clock hand once a second; a pause waits until the page resumes
//   input     - from the page's queue, in the order the page sent it
//   pictures  - each completed scan that differs handed to the canvas, only the rectangle that
//               changed converted and drawn
//   sound     - the shared synthesis rendered as the wall clock passes, posted to the worklet once
//               a refresh (800 samples: the worklet gathers 2048 before it plays, so that a wake
//               up to 26 ms late is heard as none)
//   clock     - TimerSeconds starts at the local time of day (or at the page's test start)
//   record    - every flight flown recorded by the shared host into memory as the window records
//               into a file (flight/writer.h), each batch's new lines handed to the page as they
//               are made, the end line with the closing line when the program ends
//   replay    - a flight the page offers read (flight/reader.h) before anything else changes, a
//               slice at a time with the page running between slices (a flight of 64 MiB reads
//               for seconds, the page answering and showing how far it is): one
//               the page does not replay is refused in the words of flight/replay_feed.h
//               (ReplayRefusal) and the game goes on; a good one stops the running program
//               without its closing screen and plays on a freshly started machine at its own
//               start and mouse, fed by the shared host, unseen up to the moment the page watches
//               it from (a game's take-off), the verdict on how it ended said at the end, and in
//               plain words
//   the end   - the closing notice stays with the closing line, its text screen also handed
//               to the page as text (shown where the picture's letters would be too small to
//               read); the page's fly-again starts a new program on a freshly started machine
//   help      - the help card's words (realtime/help_card.h) handed to the page at start: how to
//               fly, the page's keys, and how to fly by touch
//   logbook   - the page's stored games ranked by flight/logbook_answer.h as the page starts (its
//               older flights converted then, each replayed unseen), again as each game of a run
//               flown is rated (the flight so far stored with it), and once more as the run ends
//               (not a replay, not a game stopped for one), its whole flight replayed unseen to
//               check its games: the run's flight's name, the game's rank and the best lines,
//               what is kept and removed; the page stores them, read, ranked and stored within
//               one transaction of its storage, so that another tab never ranks or names by the
//               same games
// The page's side of each call is in korvelin-machine.js (Module.page).
#include <emscripten.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <istream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "game/flow/game.h"
#include "hosts/common/text_screen.h"
#include "hosts/flight/closing_line.h"
#include "hosts/flight/logbook.h"
#include "hosts/flight/logbook_answer.h"
#include "hosts/flight/made_by.h"
#include "hosts/flight/reader.h"
#include "hosts/flight/replay_feed.h"
#include "hosts/flight/writer.h"
#include "hosts/realtime/flight_recorder.h"
#include "hosts/realtime/help_card.h"
#include "hosts/realtime/realtime_host.h"
#include "hosts/realtime/unseen_replay.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/scan.h"

namespace {

using namespace platform;  // a host speaks the machine's terms throughout
using hosts::flight::ParsedScript;
using hosts::realtime::InputEvent;
using hosts::realtime::Palette;
using hosts::realtime::Rect;

// ---- The page's side ------------------------------------------------------------------------

// Waits `ms` milliseconds of the page's clock, less when the page has input meanwhile.
EM_ASYNC_JS(void, PageWait, (double ms), { await Module.page.wait(ms); });
// Waits until the player resumes a paused game.
EM_ASYNC_JS(void, PageWhilePaused, (), { await Module.page.whilePaused(); });
// What to run next, once the page knows: 0 a new game, 1 the flight the page offers.
EM_ASYNC_JS(int, PageNext, (), { return await Module.page.next(); });
// A program starts: a replay (1) or a game the player flies (0), whose flight comes next. The
// page takes the ints as truth values (the C++ tokens of EM_JS have no !==).
EM_JS(void, PageBegin, (int replaying), { Module.page.begin(replaying); });
// The next lines of the flight being flown.
EM_JS(void, PageFlight, (const char* text, int n), { Module.page.flight(UTF8ToString(text, n)); });
// The flight the page offers to replay becomes the one read (the page offers it no longer): its
// bytes, or -1 when it offers none.
EM_JS(int, PageReadOffered, (), { return Module.page.readOffered(); });
// The emulated second the flight read is watched from (a game's take-off; 0: its start).
EM_JS(double, PageOfferedFrom, (), { return Module.page.offeredFrom(); });
// Moves the next bytes of the flight read, at most `most`, into `into` once the page has run;
// returns how many, 0 at its end. The memory is looked up after the wait: the page may have
// grown it meanwhile.
EM_ASYNC_JS(int, PageOfferedSlice, (char* into, int most), {
  const bytes = await Module.page.offeredSlice(most);
  HEAPU8.set(bytes, into);
  return bytes.length;
});
// The flight read is read whole (or was refused): the page forgets its bytes.
EM_JS(void, PageOfferedRead, (), { Module.page.offeredRead(); });
// The offered flight cannot be replayed, and why (the reader's line-numbered message).
EM_JS(void, PageRefused, (const char* why), { Module.page.refused(UTF8ToString(why)); });
// The program ended or was stopped (`abandoned` for the offered flight): its closing line and, for
// a replay, the verdict and how it ended in plain words.
EM_JS(void, PageEnded,
      (int ended, int status, const char* closingLine, const char* verdict, int abandoned,
       const char* sentence),
      {
        Module.page.ended(ended, status, UTF8ToString(closingLine), UTF8ToString(verdict),
                          abandoned, UTF8ToString(sentence));
      });
// performance.now(), milliseconds.
EM_JS(double, PageNow, (), { return performance.now(); });
// Moves up to `max` input events (three ints each) into `into`; returns how many, or -1 (and moves
// none) while the page offers a flight to replay.
EM_JS(int, PageTakeInput, (int* into, int max),
      { return Module.page.takeInput(HEAP32.subarray(into >> 2, (into >> 2) + max * 3)); });
// Shows the rectangle (x, y, w, h) of a 640x200 RGBA picture on the canvas.
EM_JS(void, PagePresent, (const std::uint8_t* rgba, int x, int y, int w, int h),
      { Module.page.present(HEAPU8.subarray(rgba, rgba + 640 * 200 * 4), x, y, w, h); });
// Plays `n` 16-bit samples of emulated sound at the machine's speed in percent.
EM_JS(void, PagePlay, (const std::int16_t* samples, int n, int speed),
      { Module.page.play(HEAP16.subarray(samples >> 1, (samples >> 1) + n), speed); });
// The program entered a phase; the page shows it and, in its test mode, may hold there.
EM_JS(int, PagePhase, (const char* name), { return Module.page.phase(UTF8ToString(name)); });
// Emulated seconds since program start and the refresh whose picture was scanned, once a display
// refresh (for the page's figures and tests).
EM_JS(void, PageClock, (double seconds, double refresh), { Module.page.clock(seconds, refresh); });
// The mouse driver's position and buttons, and the enemy jet's place and the score, changed (for
// the page's tests and figures).
EM_JS(void, PageMouse, (int x, int y, int buttons, int enemyX, int enemyY, int score),
      { Module.page.mouse(x, y, buttons, enemyX, enemyY, score); });
// The time of day the program starts at, seconds since midnight.
EM_JS(int, PageStartSecond, (), { return Module.page.startSecond(); });

// The help card's rows: a line each, "CARD\tINPUT\tDOES", CARD "fly", "keys" or "touch".
EM_JS(void, PageHelp, (const char* rows), { Module.page.help(UTF8ToString(rows)); });

// The text screen a program ended on, a line a row ("" where it ended on a picture).
EM_JS(void, PageScreenText, (const char* text), { Module.page.screenText(UTF8ToString(text)); });

// The page reads its logbook's games for the machine to rank, in a transaction of its storage
// that lasts until PageLogbookRanked, so the machine must rank at once: the bytes of its text
// ("start START" for the run flown, if any, "stored INDEX-LINE" a stored game, "older NAME" an
// older flight, whose text is read with it when `converting`), or -1 when the page's storage is
// unavailable (the page says so itself).
EM_ASYNC_JS(int, PageLogbookRead, (int flown, int converting),
            { return await Module.page.logbookRead(flown, converting); });
// Moves the text PageLogbookRead told of, `n` bytes, into `into`.
EM_JS(void, PageLogbookTake, (char* into, int n),
      { Module.page.logbookTake(HEAPU8.subarray(into, into + n)); });
// The stored text of the older flight `name` (kept before games were), read with the games, to
// convert: its bytes, or -1 when there is none; PageLogbookTake moves them.
EM_JS(int, PageLogbookOlder, (const char* name),
      { return Module.page.logbookOlder(UTF8ToString(name)); });
// The logbook as ranked, for the page to store and show (flight/logbook_answer.h says its lines).
EM_JS(void, PageLogbookRanked, (const char* text),
      { Module.page.logbookRanked(UTF8ToString(text)); });

// ---- The host --------------------------------------------------------------------------------

// Caught up, the machine sleeps until a picture is due or input comes, a quarter of a second at
// most; sound is posted before each sleep, and in batches of 100 ms while the machine catches up.
constexpr hosts::realtime::Pacing kPacing{
    .longestWaitMs = 250, .soundBatch = kCyclesPerSecond / 10, .sleepsUntilDue = true};
constexpr int kInputBatch = 64;

/// The flight the page offers as a stream, a slice at a time from the page.
class OfferedFlightBuffer final : public std::streambuf {
 protected:
  int_type underflow() override {
    const int n = PageOfferedSlice(slice_.data(), static_cast<int>(slice_.size()));
    if (n <= 0) return traits_type::eof();
    setg(slice_.data(), slice_.data(), slice_.data() + n);
    return traits_type::to_int_type(slice_[0]);
  }

 private:
  // Bytes read between two turns of the page: some milliseconds of the reader's work.
  static constexpr std::size_t kSliceBytes = 64 * 1024;
  std::vector<char> slice_ = std::vector<char>(kSliceBytes);
};

/// A flight to replay, and the moment it is watched from (a game's take-off; 0: its start).
struct Offered {
  ParsedScript script;
  Cycles from = 0;
};

/// The flight the page offers, read; none, with the page told why, when it cannot be replayed.
std::unique_ptr<Offered> ReadOfferedFlight() {
  if (PageReadOffered() < 0) return nullptr;
  auto offered = std::make_unique<Offered>();
  if (const double from = PageOfferedFrom(); from > 0)
    offered->from = std::llround(from * kCyclesPerSecond);
  OfferedFlightBuffer bytes;
  std::istream in(&bytes);
  offered->script = hosts::flight::ParseScript(in);
  PageOfferedRead();
  const std::string why = hosts::flight::ReplayRefusal(offered->script);
  if (why.empty()) return offered;
  PageRefused(why.c_str());
  return nullptr;
}

/// The flight being flown, recorded as the shared host takes the input, each batch's new lines
/// handed to the page.
class PageRecorder final : public hosts::realtime::FlightRecorder {
 public:
  /// Records into `script` (outliving this one), in memory.
  explicit PageRecorder(hosts::flight::ScriptRecorder& script) : FlightRecorder(script) {
    script.OpenInMemory();
  }

 private:
  void AfterWrite() override {
    const std::string text = script().TakeText();
    whole_ += text;
    if (!text.empty()) PageFlight(text.data(), static_cast<int>(text.size()));
  }

 public:
  /// The flight as it was handed over, for the unseen replay that checks its games.
  const std::string& whole() const { return whole_; }

 private:
  std::string whole_;
};

/// Ranks the page's logbook, keeping `run`'s games when there is one; `machineFree` when no
/// program runs, so that older flights can be replayed.
void RankLogbook(hosts::flight::RunToKeep* run, bool machineFree);

/// performance.now(), and waits that let the page run meanwhile and end when input comes.
class PageWallClock final : public hosts::realtime::WallClock {
 public:
  double NowMs() override { return PageNow(); }
  void Wait(double ms) override { PageWait(ms); }
};

/// The audio worklet; the page fades it out itself on a pause and at the end.
class PageSound final : public hosts::realtime::SoundSink {
 public:
  void Play(const std::vector<std::int16_t>& samples, int speed) override {
    PagePlay(samples.data(), static_cast<int>(samples.size()), speed);
  }
  void SetFlowing(bool) override {}
};

class WebHost final : public hosts::realtime::RealtimeHost {
 public:
  /// Replays `replay` (outliving the host) or, without one, records into `recorder`.
  WebHost(PageWallClock& clock, PageSound& sound, const ParsedScript* replay,
          PageRecorder* recorder)
      : RealtimeHost(hosts::flight::MadeByWords(hosts::flight::kPageProgram), clock, kPacing,
                     &sound, recorder, replay),
        recording_(recorder != nullptr) {}

  /// The run flown, as the logbook keeps it.
  hosts::flight::RunToKeep& run() { return run_; }

  void BeforeMouseRead() override {
    RealtimeHost::BeforeMouseRead();
    if (holdAtRead_) {
      // The page's test mode: the picture of this very moment (as korvelin-sim's snapshots take
      // it), held until the page resumes.
      holdAtRead_ = false;
      HoldAtNextService();
      ComposeShown(moment_);
      DrawMouseCursor(moment_);
      Palette rgb{};
      for (int c = 0; c < 16; ++c) rgb[static_cast<std::size_t>(c)] = ShownRgb(c);
      ShowAlways(moment_, rgb);
    }
  }

  void ScanCompleted(const ScannedPicture& picture) override {
    Report(picture.refresh);
    RealtimeHost::ScanCompleted(picture);
  }

  void PhaseEntered(std::string_view name) override {
    RealtimeHost::PhaseEntered(name);
    if (PagePhase(CurrentPhase()) != 0) holdAtRead_ = true;
  }

  /// The flight the page offered and the program was stopped for, if any.
  std::unique_ptr<Offered> TakeOffered() { return std::move(offered_); }

 private:
  void TakeInput(std::vector<InputEvent>& into) override {
    for (;;) {
      std::array<int, 3 * kInputBatch> batch{};
      const int n = PageTakeInput(batch.data(), kInputBatch);
      if (n < 0) {
        // A flight to replay: the program stops for it only once it reads. The page may offer
        // another while this one is read: the newest that reads is played.
        if (auto read = ReadOfferedFlight(); read != nullptr) {
          offered_ = std::move(read);
          StopMachine();
        }
        continue;
      }
      for (int i = 0; i < n; ++i) {
        into.push_back(
            {static_cast<InputEvent::Kind>(batch[3 * i]), batch[3 * i + 1], batch[3 * i + 2]});
      }
      if (n < kInputBatch) break;
    }
  }

  void WaitHeld() override { PageWhilePaused(); }

  // Kept at once, with the flight so far: nothing after can lose it.
  void GameRated(const hosts::flight::GameResult& game) override {
    if (!recording_) return;
    run_.games.push_back(game);
    RankLogbook(&run_, false);
  }

  // Only the rectangle that changed is converted and drawn, and the browser composites that part
  // alone.
  void Show(const Page& pixels, const Palette& rgb, bool, const Rect& changed) override {
    std::array<std::uint32_t, 16> rgba{};  // as the canvas lays out its bytes: R, G, B, A
    for (std::size_t c = 0; c < rgba.size(); ++c) {
      rgba[c] = 0xFF000000u | ((rgb[c] & 0xFF) << 16) | (rgb[c] & 0xFF00) | ((rgb[c] >> 16) & 0xFF);
    }
    for (int y = changed.y; y < changed.y + changed.h; ++y) {
      const auto& row = pixels[static_cast<std::size_t>(y)];
      std::uint32_t* out = &rgbaPixels_[static_cast<std::size_t>(y * kScreenWidth + changed.x)];
      for (int x = changed.x; x < changed.x + changed.w; ++x)
        *out++ = rgba[row[static_cast<std::size_t>(x)] & 15];
    }
    PagePresent(reinterpret_cast<const std::uint8_t*>(rgbaPixels_.data()), changed.x, changed.y,
                changed.w, changed.h);
  }

  // Once a refresh: the clock, the mouse and the game's figures the page shows or tests read.
  void Report(std::int64_t refresh) {
    PageClock(SecondsOf(Now()), static_cast<double>(refresh));
    const MouseDriverState& mouse = MouseDriver();
    const std::array<int, 6> seen = {mouse.x,           mouse.y,           mouse.buttons,
                                     flow::game.enemyX, flow::game.enemyY, flow::game.score};
    if (seen != seen_) {
      seen_ = seen;
      PageMouse(seen[0], seen[1], seen[2], seen[3], seen[4], seen[5]);
    }
  }

  const bool recording_;  // the player flies: a run the logbook keeps
  hosts::flight::RunToKeep run_;
  std::unique_ptr<Offered> offered_;  // the flight the program was stopped for
  bool holdAtRead_ = false;           // hold at the next mouse read (the page's test mode)
  Page moment_{};                     // the test mode's picture of a moment
  std::array<int, 6> seen_{-1};       // the mouse and the game as last reported to the page
  std::array<std::uint32_t, kScreenWidth * kScreenHeight> rgbaPixels_{};
};

// ---- The logbook ------------------------------------------------------------------------------

/// The older flight `name`'s games, found (or, from its result lines, checked) by replaying its
/// stored text unseen; none, and why, when it cannot be read.
hosts::flight::FlightGames OlderGames(const std::string& name,
                                      const hosts::flight::StartTime& started) {
  const int size = PageLogbookOlder(name.c_str());
  if (size < 0) return {{}, false, "its flight is not stored"};
  std::string text(static_cast<std::size_t>(size), '\0');
  PageLogbookTake(text.data(), size);
  std::istringstream in(text);
  const ParsedScript flight = hosts::flight::ParseScript(in);
  return hosts::flight::ReplayedGamesOfFlight(flight, name, started, [&flight] {
    return hosts::realtime::ReplayUnseen(flight,
                                         hosts::flight::MadeByWords(hosts::flight::kPageProgram));
  });
}

// Nothing when the page's storage is unavailable (the page says so itself).
void RankLogbook(hosts::flight::RunToKeep* run, bool machineFree) {
  const int size = PageLogbookRead(run != nullptr ? 1 : 0, machineFree ? 1 : 0);
  if (size < 0) return;
  std::string asked(static_cast<std::size_t>(size), '\0');
  PageLogbookTake(asked.data(), size);
  const auto older = [machineFree](const std::string& name,
                                   const hosts::flight::StartTime& started) {
    // While a game runs the machine is not free: converted when the page starts again.
    return machineFree ? OlderGames(name, started) : hosts::flight::FlightGames{{}, true, ""};
  };
  const std::string answer = hosts::flight::LogbookAnswer(asked, run, older);
  constexpr std::string_view kFlightLine = "flight\t";
  if (const std::size_t at = answer.find(kFlightLine); run != nullptr && at != std::string::npos) {
    const std::size_t from = at + kFlightLine.size();
    run->file = answer.substr(from, answer.find('\n', from) - from);
  }
  PageLogbookRanked(answer.c_str());
}

/// One program on a freshly started machine: `offered` played (from its moment on), or a game
/// flown and recorded. Returns the flight the page offered meanwhile, which the program was
/// stopped for.
std::unique_ptr<Offered> Fly(PageWallClock& clock, PageSound& sound, const Offered* offered) {
  const ParsedScript* replay = offered != nullptr ? &offered->script : nullptr;
  PageBegin(replay != nullptr ? 1 : 0);
  hosts::flight::ScriptRecorder script(hosts::flight::MadeByWords(hosts::flight::kPageProgram));
  PageRecorder recorder(script);
  const auto host = std::make_unique<WebHost>(clock, sound, replay,  // too big for the stack
                                              replay != nullptr ? nullptr : &recorder);
  MachineConfig config;
  if (replay != nullptr) {
    config = hosts::flight::ReplayConfig(*replay);
    host->WatchFrom(offered->from);
  } else {
    config.startSecondOfDay = PageStartSecond();
  }
  const hosts::realtime::Flown flown = host->Fly(config, flow::Program);
  std::unique_ptr<Offered> next = host->TakeOffered();
  if (next == nullptr) {
    const platform::DisplayState& display = platform::Display();
    PageScreenText(
        display.graphics
            ? ""
            : hosts::TextScreenLines(display.text, hosts::EmptyRowsAtEnd::Dropped).c_str());
  }
  const std::string sentence =
      replay == nullptr ? ""
                        : hosts::flight::WatchedSentence(*replay, offered->from, flown.games,
                                                         flown.closingLine, flown.stopped);
  PageEnded(flown.result.ended ? 1 : 0, flown.result.exitStatus, flown.closingLine.c_str(),
            flown.verdict.c_str(), next != nullptr ? 1 : 0, sentence.c_str());
  // A game stopped for the offered flight is not finished: Save flight still has it. Else the
  // whole flight is kept, its games checked by an unseen replay now that the machine is free.
  if (replay == nullptr && !flown.games.empty() && next == nullptr) {
    std::istringstream in(recorder.whole());
    const ParsedScript whole = hosts::flight::ParseScript(in);
    const hosts::flight::Replayed replayed = hosts::realtime::ReplayUnseen(
        whole, hosts::flight::MadeByWords(hosts::flight::kPageProgram));
    hosts::flight::RunToKeep& run = host->run();
    run.games = flown.games;
    run.replayed = &replayed.games;
    RankLogbook(&run, true);
  }
  return next;
}

}  // namespace

int main() {
  PageHelp(hosts::realtime::PageHelpRows().c_str());
  RankLogbook(nullptr, true);
  PageWallClock clock;
  PageSound sound;
  std::unique_ptr<Offered> replay;  // the flight to play next; none: a new game
  for (;;) {
    while (replay == nullptr && PageNext() != 0) replay = ReadOfferedFlight();
    replay = Fly(clock, sound, replay.get());
  }
}
