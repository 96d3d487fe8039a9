// What the player sees of a whole game through the display's scan: the share of the pilot's
// bursts whose tracers a scanned picture shows, every pass frame shown whole, the kill's burst
// flickering, the shot-down flashes; and that scanning changes nothing of the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "combat_fixture.h"
#include "game/combat/attacker.h"
#include "game/combat/gunfire.h"
#include "game/combat/sortie.h"
#include "game/flow/game.h"
#include "hosts/sim/pilot.h"
#include "machine_fixture.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/scan.h"
#include "sim_folder.h"

namespace {

namespace fs = std::filesystem;
using flow::game;
using platform::Cycles;
using platform::kRefreshCycles;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::LineOffset;
using platform::Page;
using platform::ScannedPicture;

constexpr int kTracerColour = 8;
constexpr int kYellow = 14;
// The kill's twelve burst puts take 0.65 s; the whistle and the wreck follow.
constexpr Cycles kBurstPutsTake = platform::kCyclesPerSecond * 8 / 10;

/// The moment row `y` of a picture was scanned.
Cycles RowMoment(const ScannedPicture& p, int y) {
  return p.refresh * kRefreshCycles + LineOffset(y);
}

/// The page as the player sees it at this instant: colour 0 shown as the background.
Page InstantPicture() {
  Page page;
  platform::ComposeShown(page);
  if (!platform::Display().graphics) return page;
  platform::DrawMouseCursor(page);
  for (auto& row : page) {
    for (auto& pixel : row) {
      if (pixel == 0) pixel = static_cast<std::uint8_t>(platform::Display().background);
    }
  }
  return page;
}

/// The pixels of the player's two tracers, row by row: a burst fired once on a scratch machine,
/// the page taken while both tracers stand (when the burst stops musicTrap).
std::vector<std::vector<int>> TracerPixels() {
  testing_support::TestHost scratch;
  platform::MachineConfig config;
  config.trace = true;
  platform::StartMachine(scratch, config);
  Page page{};
  scratch.onTrace = [&page](const testing_support::TracedLine& line) {
    if (line.text == "trap musicTrap Stop") page = platform::Display().pages[0];
  };
  platform::RunProgram([] {
    platform::SetGraphicsScreen(0, 0);
    combat::GunFire();
  });
  std::vector<std::vector<int>> rows(kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (page[y][x] == kTracerColour) rows[y].push_back(x);
    }
  }
  return rows;
}

/// Plays one whole game with the test pilot, the scan on, and watches what it shows.
class Watcher {
 public:
  struct Burst {
    Cycles drawn = 0;   // GunFire entered: the tracers go up
    Cycles erased = 0;  // HitTest entered: they are gone
    int rowsSeen = 0;   // tracer rows a scanned picture showed while it lasted
    // The rows whose tracer pixels are not all of the tracer's colour before it is drawn (the
    // sight, the jet and the cockpit have grey lines too): only these can tell a tracer.
    std::vector<bool> telling;
    bool seenAtAnInstant = false;  // in the page as it stood at the start of a refresh
  };
  struct Kill {
    Cycles from = 0;           // KillSequence entered
    int x = -1, y = -1;        // a sky pixel that the burst turns yellow
    std::vector<int> samples;  // that pixel in each picture scanned meanwhile
  };
  /// A picture as row hashes, with the moment it was read or the start of its refresh.
  struct Rows {
    Cycles when;
    std::vector<std::size_t> hashes;
  };

  Watcher() : pilot_(1), tracer_(TracerPixels()) {
    host.samplePeriod = kRefreshCycles;
    host.onSample = [this](Cycles) { Sample(); };
    host.onRead = [this](std::string_view) { BeforeMouseRead(); };
    host.onPhase = [this](std::string_view name) { PhaseEntered(name); };
    host.onScan = [this](const ScannedPicture& p) { ScanCompleted(p); };
  }

  testing_support::TestHost host;

  /// Rows the two tracers cross.
  int tracerRows() const {
    return static_cast<int>(
        std::count_if(tracer_.begin(), tracer_.end(), [](const auto& xs) { return !xs.empty(); }));
  }

  // Once a refresh, for comparison: the page at that one instant, as a picture taken at one
  // moment per refresh would show it.
  void Sample() {
    if (!bursts.empty() && bursts.back().erased == 0) {
      Burst& b = bursts.back();
      const Page page = InstantPicture();
      for (int y = 0; y < kScreenHeight; ++y) {
        const auto& xs = tracer_[y];
        if (!xs.empty() && b.telling[y] &&
            std::all_of(xs.begin(), xs.end(), [&](int x) { return page[y][x] == kTracerColour; })) {
          b.seenAtAnInstant = true;
        }
      }
    }
  }

  void BeforeMouseRead() {
    if (inSorties_) reads.push_back({platform::Now(), RowHashes(InstantPicture())});
    pilot_.BeforeMouseRead();
  }

  void PhaseEntered(std::string_view name) {
    const Cycles now = platform::Now();
    if (name == flow::phase::kSortieLoop) inSorties_ = true;
    if (name == flow::phase::kRating) inSorties_ = false;
    if (name == flow::phase::kGunFire) StartBurst(now);
    if (name == flow::phase::kHitTest) bursts.back().erased = now;
    if (name == flow::phase::kKillSequence) StartKill(now);
  }

  void ScanCompleted(const ScannedPicture& p) {
    ++pictures;
    scans.push_back({p.refresh * kRefreshCycles, RowHashes(p.pixels)});
    for (int y = 0; y < kScreenHeight; ++y) {
      const auto& xs = tracer_[y];
      if (xs.empty()) continue;
      if (!std::all_of(xs.begin(), xs.end(),
                       [&](int x) { return p.pixels[y][x] == kTracerColour; }))
        continue;
      const Cycles at = RowMoment(p, y);
      auto burst = std::find_if(bursts.rbegin(), bursts.rend(), [&](const Burst& b) {
        return b.drawn <= at && (b.erased == 0 || at <= b.erased);
      });
      if (burst != bursts.rend() && burst->telling[y]) ++burst->rowsSeen;
    }
    for (Kill& k : kills) {
      if (k.x < 0) continue;
      const Cycles at = RowMoment(p, k.y);
      if (at >= k.from && at < k.from + kBurstPutsTake) k.samples.push_back(p.pixels[k.y][k.x]);
    }
  }

  std::vector<Burst> bursts;
  std::vector<Kill> kills;
  std::vector<Rows> reads;  // the instant pictures at the mouse reads of the sorties
  std::vector<Rows> scans;  // every scanned picture, by the start of its refresh
  long pictures = 0;

 private:
  static std::vector<std::size_t> RowHashes(const Page& page) {
    std::vector<std::size_t> hashes;
    for (const auto& row : page) {
      hashes.push_back(std::hash<std::string_view>{}(
          std::string_view(reinterpret_cast<const char*>(row.data()), row.size())));
    }
    return hashes;
  }

  void StartBurst(Cycles now) {
    Burst b;
    b.drawn = now;
    b.telling.assign(kScreenHeight, false);
    const Page& page = platform::Display().pages[platform::Display().visualPage];
    for (int y = 0; y < kScreenHeight; ++y) {
      for (const int x : tracer_[y]) b.telling[y] = b.telling[y] || page[y][x] != kTracerColour;
    }
    bursts.push_back(std::move(b));
  }

  void StartKill(Cycles now) {
    Kill k;
    k.from = now;
    const platform::Image* burst = nullptr;
    for (const auto& named : flow::CapturedImages()) {
      if (std::string_view(named.name) == "burst") burst = named.image;
    }
    const Page& page = platform::Display().pages[platform::Display().visualPage];
    const int left = 254, top = 42;  // where the kill puts the burst
    for (int row = burst->height / 2; row < burst->height && k.x < 0; ++row) {
      for (int column = 0; column < burst->width; ++column) {
        if (burst->at(column, row) == kYellow && page[top + row][left + column] == 0) {
          k.x = left + column;
          k.y = top + row;
          break;
        }
      }
    }
    kills.push_back(k);
  }

  hosts::sim::Pilot pilot_;
  std::vector<std::vector<int>> tracer_;
  bool inSorties_ = false;
};

TEST(ScannedGameTest, ThePilotsTracersPassFramesAndKillsShowInTheScannedPictures) {
  Watcher watcher;
  platform::StartMachine(watcher.host, {});
  platform::SetScanning(true);
  const platform::RunResult result = platform::RunProgram(flow::Program);
  platform::SetScanning(false);
  ASSERT_TRUE(result.ended);

  ASSERT_GT(watcher.tracerRows(), 30) << "the tracers as a burst draws them";
  // Tracers: a burst is seen when a scanned picture shows at least one whole row of them.
  ASSERT_GT(watcher.bursts.size(), 500u);
  const auto seen = std::count_if(watcher.bursts.begin(), watcher.bursts.end(),
                                  [](const Watcher::Burst& b) { return b.rowsSeen > 0; });
  const double share = static_cast<double>(seen) / static_cast<double>(watcher.bursts.size());
  std::cout << "tracers seen in " << seen << " of " << watcher.bursts.size() << " bursts ("
            << share * 100 << "%), " << watcher.pictures << " scanned pictures\n";
  EXPECT_GT(share, 0.15);
  const auto atAnInstant = std::count_if(watcher.bursts.begin(), watcher.bursts.end(),
                                         [](const Watcher::Burst& b) { return b.seenAtAnInstant; });
  std::cout << "a picture taken at one instant a refresh would show " << atAnInstant << " ("
            << 100.0 * static_cast<double>(atAnInstant) / static_cast<double>(watcher.bursts.size())
            << "%)\n";
  EXPECT_LT(atAnInstant, seen / 2);

  // Pass frames: every row of the picture the page held at a mouse read of the sorties was shown
  // by a scan between the read before and the read after it (a frame's puts take most of the
  // frame, so its picture may show torn across two refreshes, as it did on the display). Where
  // the jet lies over the sight, its rows change twice a frame (the jet's second put takes the
  // sight off it, the next frame's sight puts it back) and stand for less than a refresh: those
  // frames miss a row at times (4% of them).
  int shown = 0, frames = 0;
  for (std::size_t i = 1; i + 1 < watcher.reads.size(); ++i) {
    ++frames;
    const auto from =
        std::lower_bound(watcher.scans.begin(), watcher.scans.end(), watcher.reads[i - 1].when,
                         [](const Watcher::Rows& s, Cycles when) { return s.when < when; });
    bool whole = true;
    for (int y = 0; y < kScreenHeight && whole; ++y) {
      bool rowShown = false;
      for (auto s = from; s != watcher.scans.end() && s->when < watcher.reads[i + 1].when; ++s) {
        rowShown = rowShown || s->hashes[y] == watcher.reads[i].hashes[y];
      }
      whole = rowShown;
    }
    shown += whole ? 1 : 0;
  }
  std::cout << "frames shown: " << shown << " of " << frames << "\n";
  ASSERT_GT(frames, 1000);
  EXPECT_GT(shown, frames * 90 / 100);

  // Kills: the burst's yellow comes and goes six times (twelve puts by Xor) at a pixel of sky.
  ASSERT_GT(watcher.kills.size(), 10u);
  for (const auto& k : watcher.kills) {
    ASSERT_GE(k.x, 0) << "no sky pixel under the burst's yellow";
    int flickers = 0;
    for (std::size_t i = 0; i < k.samples.size(); ++i) {
      if (k.samples[i] == kYellow && (i == 0 || k.samples[i - 1] != kYellow)) ++flickers;
    }
    EXPECT_EQ(flickers, 6) << "kill at " << platform::SecondsOf(k.from) << " s";
  }
}

class ScannedShotDownTest : public combat_testing::CombatTest {};

TEST_F(ScannedShotDownTest, TheFiveFlashesShowAsWhiteSkyWithBlueGapsBetween) {
  game.enemyX = 270;
  game.enemyY = 65;
  game.lockedOn = 1;
  // One pixel of sky a row, where rows have one.
  std::vector<int> skyX(kScreenHeight, -1);
  const Page& page = combat_testing::ActivePage();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth && skyX[y] < 0; ++x) {
      if (page[y][x] == 0) skyX[y] = x;
    }
  }
  int whitePictures = 0, flashes = 0, gapRows = 0;
  bool white = false;
  host.onScan = [&](const ScannedPicture& p) {
    bool anyWhite = false;
    for (int y = 0; y < kScreenHeight; ++y) {
      if (skyX[y] < 0) continue;
      const int c = p.pixels[y][skyX[y]];
      const bool nowWhite = c == 15;
      anyWhite = anyWhite || nowWhite;
      if (nowWhite && !white) ++flashes;
      if (!nowWhite && white) ++gapRows;
      white = nowWhite;
    }
    whitePictures += anyWhite ? static_cast<int>(p.repeats) : 0;
  };
  platform::SetScanning(true);
  ASSERT_TRUE(Run([] {
    platform::PutImage({270, 65}, scene::sprites.attacker, platform::PutMode::Pset);
    combat::ShotDown();
  }));
  platform::SetScanning(false);
  std::cout << "shot down: white sky in " << whitePictures << " refreshes, " << flashes
            << " white stretches\n";
  EXPECT_GE(whitePictures, 15) << "five flashes of 63 ms";
  EXPECT_GE(flashes, 3) << "a blue gap falls in the vertical blank at times, so not always 5";
  EXPECT_LE(flashes, 5);
}

}  // namespace

class FramesOptionTest : public testing_support::SimFolderTest {};

TEST_F(FramesOptionTest, WritesTheRefreshesOfTheIntervalAndChangesNothingOfTheGame) {
  // The pilot's first kill comes at about 18 s; the frames from 17.5 to 19.5 s hold it.
  const std::string frames = (dir / "frames").string();
  const auto plain = Sim("--pilot 1 --limit 25 --trace " + (dir / "plain.trace").string());
  const auto scanned = Sim("--pilot 1 --limit 25 --trace " + (dir / "scanned.trace").string() +
                           " --frames 17.5 19.5 " + frames);
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(scanned.status, 0) << scanned.err;
  EXPECT_EQ(plain.out, scanned.out);
  EXPECT_EQ(testing_support::ReadFile(dir / "plain.trace"),
            testing_support::ReadFile(dir / "scanned.trace"))
      << "scanning costs no emulated time";

  std::vector<int> numbers;
  for (const auto& entry : fs::directory_iterator(frames)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".pix") continue;
    numbers.push_back(std::stoi(name.substr(6, 6)));
    ASSERT_TRUE(fs::exists(entry.path().parent_path() / (name.substr(0, 12) + ".png"))) << name;
  }
  std::sort(numbers.begin(), numbers.end());
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.front(), 1050) << "the first refresh from 17.5 s";
  EXPECT_LE(numbers.back(), 1170) << "the last one starting by 19.5 s";
  EXPECT_GT(numbers.size(), 40u) << "a kill changes the picture every refresh or so";

  const auto rows =
      testing_support::Lines(testing_support::ReadFile(fs::path(frames) / "frame-001050.pix"));
  ASSERT_EQ(rows.size(), 200u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 640u);
    ASSERT_EQ(row.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
  EXPECT_EQ(rows[0].find('0'), std::string::npos) << "the sky shows as the background, 9";
}

// The display goes on showing what the program left: the frames go on two refreshes past the end,
// within the interval, and a picture the same as the one before it is not written again.
TEST_F(FramesOptionTest, FramesGoOnPastTheEndToTheClosingNoticeAndARepeatIsWrittenOnce) {
  // Esc at 0.5 s ends the program at 0.529 s, in refresh 31; the notice is complete in 32.
  struct {
    std::string interval;
    int lastAtMost;        // the number of the last file written, at most (-1: none written)
    bool lastIsTheNotice;  // the last file is the closing notice as the final snapshot shows it
  } cases[] = {
      {"0 10", 32, true}, {"0.53 0.54", 32, true}, {"0 0.52", 31, false}, {"0.6 10", -1, false}};
  for (const auto& c : cases) {
    const fs::path frames = dir / "frames";
    fs::remove_all(frames);
    const auto run = Sim("--frames " + c.interval + " " + frames.string(), "0.5 key esc\n");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.out.rfind("ended=1 status=0 seconds=0.529", 0), 0u) << run.out;
    if (c.lastAtMost < 0) {
      EXPECT_FALSE(fs::exists(frames)) << c.interval;
      continue;
    }
    ASSERT_TRUE(fs::exists(frames)) << c.interval;
    std::vector<std::string> names;  // the .pix files, in the order of their refreshes
    for (const auto& entry : fs::directory_iterator(frames))
      if (entry.path().extension() == ".pix") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty()) << c.interval;
    EXPECT_LE(std::stoi(names.back().substr(6)), c.lastAtMost) << c.interval;
    EXPECT_EQ(testing_support::ReadFile(frames / (names.back() + ".png")) ==
                  testing_support::ReadFile(dir / "final.png"),
              c.lastIsTheNotice)
        << c.interval << ": " << names.back();
    for (std::size_t i = 1; i < names.size(); ++i) {
      EXPECT_NE(testing_support::ReadFile(frames / (names[i] + ".pix")),
                testing_support::ReadFile(frames / (names[i - 1] + ".pix")))
          << c.interval << ": " << names[i] << " repeats the one before";
    }
  }
}

TEST_F(FramesOptionTest, BadIntervalsGetOneLineAndStatus2) {
  const std::string x = (dir / "x").string();  // never written: every one is refused
  for (const std::string& args :
       {"--frames 2 1 " + x, "--frames -1 2 " + x, "--frames a 2 " + x, "--frames 1 2e11 " + x,
        "--frames 1 nan " + x, std::string("--frames 1 2 ''")}) {
    const auto run = Sim(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << args << ": " << run.err;
    EXPECT_NE(run.err.find("--frames wants FROM TO DIR"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(x));
  EXPECT_EQ(Sim("--frames 1 2").status, 2) << "three values";
}
