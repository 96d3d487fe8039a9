// The window's machine thread in-process, on a wall clock that moves only when it waits: input
// from the link in its order, the click rule as the recording has it (a held click goes up at
// the mouse read), Esc and close recorded, a recording replayed as it was flown, a screenshot
// named at its moment and recorded once it was saved, and only changed pictures handed to the
// window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "fake_wall_clock.h"
#include "hosts/flight/made_by.h"
#include "hosts/flight/reader.h"
#include "hosts/flight/writer.h"
#include "hosts/window/machine_thread.h"
#include "hosts/window/screenshot.h"
#include "input_timeline.h"
#include "mouse_reads.h"
#include "platform/display.h"
#include "sim_folder.h"

namespace {

using hosts::flight::Command;
using hosts::window::InputEvent;
using testing_support::MouseRead;
using testing_support::Ms;
namespace button = platform::button;

using Kind = InputEvent::Kind;

class WindowMachineTest : public testing_support::SimFolderTest {
 protected:
  void SetUp() override {
    SimFolderTest::SetUp();
    options.startSecondOfDay = 12 * 3600;
    // The window thread's input reaches the link as the wall clock passes its moment.
    clock.onWait = [this] {
      testing_support::TakeDue(timeline, clock.now, [this](const InputEvent& e) { link.Send(e); });
      if (windowThread) windowThread();
    };
    clock.inputAt = [this] {
      return timeline.empty() ? std::numeric_limits<double>::infinity() : timeline.begin()->first;
    };
  }

  /// Runs `program` as the machine thread does, recorded into dir/flight unless `replay`.
  void Run(const std::function<void()>& program,
           const hosts::flight::ParsedScript* replay = nullptr) {
    hosts::flight::ScriptRecorder recorder(
        hosts::flight::MadeByWords(hosts::flight::kWindowProgram));
    hosts::window::Flight flight;
    if (replay != nullptr) {
      flight.replay = replay;
    } else {
      const std::string path = recordInto.empty() ? (dir / "flight").string() : recordInto;
      ASSERT_TRUE(recorder.Open(path)) << recorder.error();
      flight.recorder = &recorder;
    }
    hosts::window::RunMachine(link, nullptr, options, flight, clock, program);
    if (replay == nullptr) {
      // What the window thread does once the machine has ended.
      afterTheRun();
      hosts::window::RecordShotOutcomes(link, recorder);
      const bool whole = recorder.Finish();
      if (recordInto.empty()) {
        ASSERT_TRUE(whole) << recorder.error();
      }
      recordingError = recorder.error();
    }
  }

  hosts::flight::ParsedScript Recording() const {
    std::ifstream in(dir / "flight");
    hosts::flight::ParsedScript script = hosts::flight::ParseScript(in);
    EXPECT_FALSE(script.error) << script.error->Message();
    return script;
  }

  /// The recorded lines of one command, as "MS ARGUMENT" (the bit or the name).
  std::vector<std::string> Recorded(Command command) const {
    std::vector<std::string> lines;
    const hosts::flight::ParsedScript script = Recording();
    for (const auto& e : script.events) {
      if (e.command != command) continue;
      char ms[32];
      std::snprintf(ms, sizeof ms, "%g", testing_support::MsOf(e.at));
      const bool named = command == Command::Snap || command == Command::Shot;
      lines.push_back(std::string(ms) + " " + (named ? script.NameOf(e) : std::to_string(e.bit)));
    }
    return lines;
  }

  testing_support::FakeWallClock clock;
  testing_support::InputTimeline timeline;  // the window thread's input at wall-clock ms
  std::function<void()> windowThread;       // more of the window thread's work, at each wait
  std::string recordInto;      // the recording's file, when not dir/flight (then it may fail)
  std::string recordingError;  // the recorder's error at the end
  std::function<void()> afterTheRun = [this] { hosts::window::SaveTakenShots(link); };
  hosts::window::HostLink link;
  hosts::window::CommandLine options;
};

TEST_F(WindowMachineTest, TheRecordingHasEachClickAsTheReadsSawIt) {
  struct {
    const char* what;
    double press, release;
    std::vector<std::string> released;  // reads every 20 ms
  } cases[] = {
      {"a click of 1 ms goes up at the second read after it", 105, 106, {"140 1"}},
      {"held fire goes up at its release", 105, 151, {"151 1"}},
  };
  for (const auto& c : cases) {
    timeline.insert({c.press, {Kind::ButtonDown, button::kLeft}});
    timeline.insert({c.release, {Kind::ButtonUp, button::kLeft}});
    std::vector<MouseRead> reads;
    Run([&] { testing_support::ReadTheMouse(20, 300, reads); });
    char pressed[32];
    std::snprintf(pressed, sizeof pressed, "%g 1", c.press);
    EXPECT_EQ(Recorded(Command::Press), std::vector<std::string>{pressed}) << c.what;
    EXPECT_EQ(Recorded(Command::Release), c.released) << c.what;
    const hosts::flight::ParsedScript script = Recording();
    EXPECT_EQ(script.version, hosts::flight::kNewestVersion);
    EXPECT_EQ(script.madeBy, hosts::flight::MadeByWords(hosts::flight::kWindowProgram));
    EXPECT_EQ(script.startCycleOfDay, 12 * 3600 * platform::kCyclesPerSecond);
    EXPECT_EQ(script.endNote, link.closingLine);
    EXPECT_EQ(link.closingLine.rfind("ended=1 status=0 seconds=0.3", 0), 0u) << link.closingLine;
    EXPECT_TRUE(link.done.load());
    clock.Reset();
  }
}

TEST_F(WindowMachineTest, ARecordingReplaysAsItWasFlown) {
  for (const double at : {45.0, 105.0, 171.0, 230.0}) {
    timeline.insert({at, {Kind::ButtonDown, button::kLeft}});
    timeline.insert({at + 1, {Kind::ButtonUp, button::kLeft}});
  }
  timeline.insert({60, {Kind::MoveTo, 200, 100}});
  timeline.insert({130, {Kind::ButtonDown, button::kRight}});
  timeline.insert({190, {Kind::ButtonUp, button::kRight}});
  // Each read comes as a step of the program would make it, before the host is served at that
  // moment, so that a click held for a read goes up at the read itself.
  std::vector<MouseRead> flown, replayed;
  auto program = [](std::vector<MouseRead>& reads) {
    return [&reads] {
      for (int i = 0; i < 15; ++i) {
        platform::Charge(Ms(20));
        reads.push_back(testing_support::ReadMouseNow());
        platform::PollEvents();
      }
    };
  };
  Run(program(flown));
  const hosts::flight::ParsedScript flight = Recording();
  clock.Reset();
  Run(program(replayed), &flight);
  ASSERT_EQ(flown.size(), replayed.size());
  for (std::size_t i = 0; i < flown.size(); ++i) {
    EXPECT_EQ(flown[i].buttons, replayed[i].buttons) << "the read at " << flown[i].emulatedMs;
  }
  EXPECT_EQ(platform::MouseDriver().x, 200);
}

TEST_F(WindowMachineTest, EscWithItsShiftStateAndTheCloseAreRecorded) {
  timeline.insert({50, {Kind::EscPress, 0x02}});
  timeline.insert({80, {Kind::EscPress, 0}});
  timeline.insert({120, {Kind::Close}});
  std::vector<MouseRead> reads;
  Run([&] { testing_support::ReadTheMouse(20, 300, reads); });
  std::vector<std::string> lines;
  for (const auto& e : Recording().events) {
    char line[64];
    std::snprintf(line, sizeof line, "%g %d %d %d", testing_support::MsOf(e.at),
                  static_cast<int>(e.command), e.bit, e.on ? 1 : 0);
    lines.push_back(line);
  }
  const int hold = static_cast<int>(Command::Hold), key = static_cast<int>(Command::Key);
  const int quit = static_cast<int>(Command::WindowClosed), end = static_cast<int>(Command::End);
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "50 " + std::to_string(hold) + " 2 1", "50 " + std::to_string(key) + " 0 0",
                "80 " + std::to_string(hold) + " 2 0", "80 " + std::to_string(key) + " 0 0",
                "120 " + std::to_string(quit) + " 0 0", "300 " + std::to_string(end) + " 0 0"}));
  EXPECT_EQ(clock.now, 120) << "no wait after the close";
}

TEST_F(WindowMachineTest, AScreenshotIsThePictureShownAtItsMomentUnderANewName) {
  const testing_support::fs::path pictures = dir / "pictures";
  ASSERT_EQ(setenv("XDG_PICTURES_DIR", pictures.c_str(), 1), 0);
  timeline.insert({100, {Kind::Screenshot}});
  hosts::window::Shot shot;
  afterTheRun = [&] {
    ASSERT_EQ(link.shots.size(), 1u);
    shot = link.shots.front();
    hosts::window::SaveTakenShots(link);
  };
  Run([&] {
    platform::SetGraphicsScreen(0, 0);
    platform::SetPixel({7, 3}, 4);
    platform::WaitUntil(Ms(150));
    platform::SetPixel({8, 3}, 4);  // after the shot
    platform::WaitUntil(Ms(200));
  });
  unsetenv("XDG_PICTURES_DIR");
  EXPECT_EQ(shot.error, "");
  EXPECT_TRUE(testing_support::fs::exists(shot.path));
  EXPECT_EQ(shot.path.parent_path(), pictures);
  EXPECT_EQ(shot.frame.pixels[3][7], 4);
  EXPECT_NE(shot.frame.pixels[3][8], 4);
  const hosts::flight::ParsedScript script = Recording();
  const auto& events = script.events;
  const auto recorded = std::find_if(events.begin(), events.end(),
                                     [](const auto& e) { return e.command == Command::Shot; });
  ASSERT_NE(recorded, events.end());
  EXPECT_EQ(script.NameOf(*recorded), shot.path.stem().string());
  EXPECT_GE(recorded->at, Ms(100)) << "taken at the first service after the request";
  EXPECT_LT(recorded->at, Ms(101));
}

// A screenshot's line waits until the window thread has saved its picture: a picture that could
// not be saved (its folder gone meanwhile) has none, and the input after it is kept.
TEST_F(WindowMachineTest, AScreenshotThatWasNotSavedHasNoLine) {
  const testing_support::fs::path pictures = dir / "pictures";
  ASSERT_EQ(setenv("XDG_PICTURES_DIR", pictures.c_str(), 1), 0);
  timeline.insert({100, {Kind::Screenshot}});
  timeline.insert({150, {Kind::ButtonDown, button::kLeft}});
  timeline.insert({151, {Kind::ButtonUp, button::kLeft}});
  timeline.insert({200, {Kind::Screenshot}});
  timeline.insert({250, {Kind::ButtonDown, button::kRight}});
  timeline.insert({251, {Kind::ButtonUp, button::kRight}});
  std::vector<hosts::window::ShotResult> saved;
  windowThread = [&] {
    if (clock.now >= 120 && saved.empty()) saved = hosts::window::SaveTakenShots(link);
    if (clock.now >= 220) testing_support::fs::remove_all(pictures);
  };
  std::vector<MouseRead> reads;
  Run([&] { testing_support::ReadTheMouse(20, 300, reads); });
  unsetenv("XDG_PICTURES_DIR");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].error, "");
  const std::vector<std::string> shots = Recorded(Command::Shot);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].substr(shots[0].find(' ') + 1), saved[0].path.stem().string());
  EXPECT_EQ(Recorded(Command::Press), (std::vector<std::string>{"150 1", "250 2"}));
  EXPECT_EQ(Recorded(Command::End).size(), 1u);
}

// The first write that fails stops the recording, and the window thread hears of it at once, at
// the machine's first wait, not at the end.
TEST_F(WindowMachineTest, ARecordingThatCannotBeWrittenIsToldAtOnce) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  recordInto = "/dev/full";
  std::vector<std::string> heard;
  windowThread = [&] {
    std::lock_guard<std::mutex> hold(link.lock);
    heard.push_back(link.recordingError);
  };
  std::vector<MouseRead> reads;
  Run([&] { testing_support::ReadTheMouse(20, 100, reads); });
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "cannot write '/dev/full' (No space left on device)");
  EXPECT_EQ(recordingError, heard.front());
}

TEST_F(WindowMachineTest, OnlyPicturesThatChangedAreHandedToTheWindow) {
  int notified = 0;
  link.notify = [&] { ++notified; };
  Run([&] {
    platform::SetGraphicsScreen(0, 0);
    platform::WaitUntil(Ms(100));
    platform::SetPixel({320, 100}, 4);
    platform::WaitUntil(Ms(300));
  });
  EXPECT_EQ(link.frameSerial, 2u) << "the first picture and the one with the pixel";
  EXPECT_EQ(link.frame.pixels[100][320], 4);
  EXPECT_FALSE(link.frame.text);
  EXPECT_EQ(notified, 3) << "each picture and the end";
}

}  // namespace
