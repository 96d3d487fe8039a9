// The sound queue on the emulated clock: room and waiting, exact boundaries, cutting, the
// musicTrap rule and the trace.
#include "platform/sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/event_trap.h"
#include "platform/machine.h"
#include "sound_fixture.h"

namespace {

using platform::Cycles;
using platform::kCyclesPerSample;
using platform::musicTrap;
using platform::Now;
using platform::PlayMusic;
using platform::PollEvents;
using platform::SoundNextEvent;
using platform::SoundQueueEntries;
using platform::Tone;
using sound_testing::SampleCycles;
using sound_testing::SoundTest;

// Tone lengths are in ticks of 1/18.2 s, about 2637.36 samples each. The fraction matters: it is
// what makes rounding errors add up if lengths are rounded singly.
constexpr double kSamplesPerTick = 48000 / 18.2;

// The handlers are plain functions with no arguments, so they count in globals, which SetUp must
// clear before each test.
int musicRuns = 0;
void CountMusic() {
  ++musicRuns;
}
int secondRuns = 0;
void CountSecond() {
  ++secondRuns;
}

class QueueTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    musicRuns = 0;
    secondRuns = 0;
  }
};

TEST_F(QueueTest, HoldsThirtyEightEntriesThenWaitsForTheHeadToEnd) {
  for (int i = 0; i < platform::kSoundQueueEntries; ++i) Tone(100 + i, 1);
  EXPECT_EQ(Now(), 0) << "calls return at once while there is room";
  EXPECT_EQ(SoundQueueEntries(), 38);
  Tone(200, 1);
  // The sounding entry still holds its place, so room appears when the first one-tick tone ends
  // and the clock has moved by exactly that tone.
  EXPECT_EQ(Now(), SampleCycles(kSamplesPerTick)) << "the 39th waits for the first to end";
  EXPECT_EQ(SoundQueueEntries(), 38);
}

TEST_F(QueueTest, NormalNotesTakeTwoEntriesLegatoNotesAndPausesOne) {
  struct Case {
    const char* text;
    int entries;
  } cases[] = {
      {"MB MN T180 L4 N4 N4", 4},
      {"MB ML T180 L4 N4 N4", 2},
      {"MB MN T180 P4 P4 P4", 3},
  };
  for (const Case& c : cases) {
    // Empties the queue so that the count below belongs to this text alone.
    Tone(40, 0);
    PlayMusic(c.text);
    EXPECT_EQ(SoundQueueEntries(), c.entries) << c.text;
  }
}

TEST_F(QueueTest, AFullQueueWaitsInsideMusicTooWithoutRunningHandlers) {
  // With an interval of one second, this trap falls due during the wait that follows.
  platform::secondTrap.Bind(CountSecond, "CountSecond", 1);
  platform::secondTrap.On();
  // 20 normal notes are 40 entries: the call waits for the first note and its rest, 1 s at T120 L2.
  std::string text = "MB MN T120 L2";
  for (int i = 0; i < 20; ++i) text += " N1";
  PlayMusic(text);
  // Entry 39 waits for the first note to end and entry 40 for its rest; together they last
  // 240/120/2 = 1 s, or 48000 samples.
  EXPECT_EQ(Now(), SampleCycles(48000.0));
  EXPECT_EQ(SoundQueueEntries(), 38);
  EXPECT_EQ(secondRuns, 0) << "no handler runs while a sound call waits";
  // The event is remembered during the wait, and the handler runs at the next PollEvents.
  EXPECT_TRUE(platform::secondTrap.pending());
  PollEvents();
  EXPECT_EQ(secondRuns, 1);
}

TEST_F(QueueTest, BoundariesComeFromTheExactTimeSinceTheRunStarted) {
  constexpr int kTones = 40;
  // 40 tones exceed the 38 places, so the last two calls wait here. The run must stay unbroken for
  // its start to serve as the origin of each boundary.
  for (int i = 0; i < kTones; ++i) Tone(300, 0.5f);
  Advance(2);
  const auto notes = Notes();
  ASSERT_EQ(notes.size(), static_cast<std::size_t>(kTones));
  for (int i = 0; i < kTones; ++i) {
    EXPECT_EQ(notes[i].when, SampleCycles(i * 0.5 * kSamplesPerTick)) << "note " << i;
  }
  // 1318.68 samples a tone: lengths rounded one by one would have drifted 13 samples by now.
  EXPECT_NE(notes.back().when, (kTones - 1) * 1319 * kCyclesPerSample);
}

TEST_F(QueueTest, AnEmptyQueueStartsAtTheNextSampleBoundary) {
  // A sample is 1000 cycles, so a start is rounded up to the next thousand, and a time already on
  // a boundary stays as it is. The times rise from case to case because the clock runs on through
  // the loop.
  struct Case {
    Cycles now;
    Cycles start;
  } cases[] = {{1'234'567, 1'235'000}, {2'000'000, 2'000'000}, {3'000'001, 3'001'000}};
  for (const Case& c : cases) {
    Tone(40, 0);
    platform::WaitUntil(c.now);
    host.lines.clear();
    Tone(500, 1);
    // Before the entry has begun, the next event is its start, not its end.
    EXPECT_EQ(SoundNextEvent(), c.start) << "from " << c.now;
    Advance(0.001);
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].when, c.start);
  }
}

TEST_F(QueueTest, ATuneEndsAtItsComputedSample) {
  // Sets articulation, tempo and length without queuing a note, so the tune that follows starts at
  // time 0.
  PlayMusic("MB ML T180 L4");
  PlayMusic(sound_testing::kFallTune);
  // A whole note at T180 is 4/3 s, 64000 samples; the first note takes the L4 in force.
  double wholeNotes = 1.0 / 4;
  // The sum comes to about 0.853975 whole notes, or 54654.4 samples. It is rounded once, at the
  // end; rounding each note could miss the computed sample.
  for (int n = 5; n <= 55; n += 5) wholeNotes += 1.0 / n;
  const Cycles end = SampleCycles(64000 * wholeNotes);
  // One cycle before the end the last entry must still be queued, and at the end it must be gone.
  platform::WaitUntil(end - 1);
  EXPECT_EQ(SoundQueueEntries(), 1);
  EXPECT_EQ(SoundNextEvent(), end);
  platform::WaitUntil(end);
  EXPECT_EQ(SoundQueueEntries(), 0);
  EXPECT_EQ(SoundNextEvent(), platform::kNever);
}

TEST_F(QueueTest, AZeroLengthToneCutsTheSoundingEntryAndEmptiesTheQueue) {
  PlayMusic("MB MN T180 XidleTune;");
  Tone(90, 9);
  Advance(0.1);
  ASSERT_GT(SoundQueueEntries(), 10);
  Tone(40, 0);
  EXPECT_EQ(SoundQueueEntries(), 0);
  EXPECT_EQ(SoundNextEvent(), platform::kNever);
  const auto before = Notes().size();
  Advance(2);
  EXPECT_EQ(Notes().size(), before) << "nothing of the cut tune plays on";
  // A new tone starts from the cut moment, not behind the old queue.
  const Cycles at = Now();
  Tone(67, 16);
  Advance(0.01);
  EXPECT_EQ(Notes().back().when, at);
  EXPECT_EQ(Notes().back().hz, 67);
}

TEST_F(QueueTest, DurationsTheGeneratorCannotTakeAreRefused) {
  // NaN compares false with both ends of a range, so a check that asks just whether a value is too
  // small or too large would let it through.
  for (float ticks : {-1.0f, 70000.0f, std::nanf("")}) {
    testing::internal::CaptureStderr();
    Tone(440, ticks);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(SoundQueueEntries(), 0) << ticks;
#ifndef NDEBUG
    EXPECT_NE(err.find("Tone: refused"), std::string::npos) << ticks;
#endif
  }
}

TEST_F(QueueTest, MusicTrapFiresWhenACountedNoteStartsWithThresholdNotesQueued) {
  musicTrap.Bind(CountMusic, "CountMusic", 3);
  musicTrap.On();
  // Six counted notes (N N P N N P) and four uncounted rests. The fourth counted note starts
  // with three counted notes queued: at 36000 samples (N 0.25 s, N 0.25 s, P 0.25 s at T120 L8).
  PlayMusic("MB MN T120 L8 N1 N1 P8 N1 N1 P8");
  const Cycles fourth = SampleCycles(36000);
  // The count includes the note that is starting. The six starts see 6, 5, 4, 3, 2 and 1 counted
  // notes, so the threshold of 3 is met once, at the fourth.
  platform::WaitUntil(fourth - 1);
  EXPECT_FALSE(musicTrap.pending());
  platform::WaitUntil(fourth);
  EXPECT_TRUE(musicTrap.pending());
  EXPECT_EQ(musicRuns, 0) << "the handler waits for PollEvents";
  PollEvents();
  EXPECT_EQ(musicRuns, 1);
  // The text lasts 1.5 s, so this runs past the remaining starts.
  Advance(1);
  PollEvents();
  EXPECT_EQ(musicRuns, 1) << "no other start had exactly three counted notes queued";
}

TEST_F(QueueTest, MusicTrapStoppedRemembersTwoEventsAsOneAndOffLosesThem) {
  musicTrap.Bind(CountMusic, "CountMusic", 3);
  // Cutting the queue first is what makes each call one event: the first note then starts with
  // exactly its own three notes queued.
  const auto threeNotes = [] {
    Tone(40, 0);
    PlayMusic("MB ML T120 L4 N1 N1 N1");
    Advance(0.001);  // the first starts with three counted notes queued
  };
  musicTrap.Stop();
  threeNotes();
  threeNotes();
  PollEvents();
  EXPECT_EQ(musicRuns, 0);
  musicTrap.On();
  // The second poll shows that the two events were kept as one and not run one per poll.
  PollEvents();
  PollEvents();
  EXPECT_EQ(musicRuns, 1);

  musicTrap.Off();
  threeNotes();
  musicTrap.On();
  PollEvents();
  EXPECT_EQ(musicRuns, 1) << "an event while Off is lost";
  // The handler bound at the top still answers after Off and On, without another Bind.
  threeNotes();
  PollEvents();
  EXPECT_EQ(musicRuns, 2);
}

TEST_F(QueueTest, TheTrapStateDoesNotChangeWhatPlays) {
  std::vector<std::vector<sound_testing::Note>> runs;
  for (auto set :
       {&platform::EventTrap::Off, &platform::EventTrap::On, &platform::EventTrap::Stop}) {
    // Start times are compared as absolute clock readings, so each pass has to begin from the same
    // fresh machine.
    SetUp();
    host.lines.clear();
    musicTrap.Bind(CountMusic, "CountMusic", 3);
    (musicTrap.*set)();
    PlayMusic("MB MN T180 XidleTune;");
    Advance(1);
    runs.push_back(Notes());
  }
  // Pins the count first, since comparing empty traces would prove nothing.
  ASSERT_EQ(runs[0].size(), 16u);
  for (std::size_t r = 1; r < runs.size(); ++r) {
    ASSERT_EQ(runs[r].size(), runs[0].size());
    for (std::size_t i = 0; i < runs[0].size(); ++i) {
      EXPECT_EQ(runs[r][i].when, runs[0][i].when);
      EXPECT_EQ(runs[r][i].hz, runs[0][i].hz);
    }
  }
}

TEST_F(QueueTest, CallsAndNotesAreTraced) {
  float duration = 3.4f;
  // 29 steps of 0.1 bring 3.4 down to 0.5, but the float errors add up to 0.500001, which the
  // trace must show unrounded to 0.5.
  for (int f = 70; f < 99; ++f) duration = duration + -0.1f;  // as the engine run-up counts down
  Tone(99, duration);
  Tone(40, 0);
  PlayMusic("MB MN T180 N4 P48");
  PlayMusic("MB");
  Advance(1);
  EXPECT_EQ(CallLines(), (std::vector<std::string>{"tone 99 0.500001", "silence",
                                                   "music \"MB MN T180 N4 P48\"", "music \"MB\""}));
  std::vector<std::string> notes;
  for (const auto& line : host.lines) {
    // Searching backwards from position 0 can match just at the start of the line, so this is a
    // prefix test.
    if (line.text.rfind("note ", 0) == 0) notes.push_back(line.text);
  }
  // The 99 Hz tone is traced with its full length, 0.500001/18.2 s, although it is cut at the
  // moment it starts. The rest after N4 and the pause both appear as notes of pitch 0.
  EXPECT_EQ(notes, (std::vector<std::string>{"note 99.00 0.027473", "note 77.78 0.291667",
                                             "note 0 0.041667", "note 0 0.027778"}));
}

TEST_F(QueueTest, NotesAreStampedWithTheirStartTimes) {
  PlayMusic("MB MN T180 L22 N4 N4");
  Advance(1);
  const auto notes = Notes();
  ASSERT_EQ(notes.size(), 4u);
  // About 2909.09 samples. The second note starts at this exact length and its rest at 15/8 of it,
  // each rounded from the start of the run.
  const double note = 48000 * 240.0 / 180 / 22;
  const double starts[] = {0, note * 7 / 8, note, note * 15 / 8};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(notes[i].when, SampleCycles(starts[i])) << i;
}

}  // namespace
