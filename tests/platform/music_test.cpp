// The music-macro reader: note pitches, lengths and tempo, articulation, the first-note rule,
// what persists between texts, X references, and texts refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sound.h"
#include "platform/sound_internal.h"
#include "sound_fixture.h"

namespace {

using platform::PlayMusic;
using platform::sound::Entry;
using platform::sound::MusicState;
using platform::sound::NoteHz;
using platform::sound::ReadMusic;
using sound_testing::SoundTest;

// Each step up multiplies the pitch by the twelfth root of two, so N13, twelve steps above N1, is
// double it: 65.406 Hz becomes 130.813 Hz.
TEST(MusicReader, NotePitchesAreEqualTemperedFromC) {
  struct Case {
    int note;
    double hz;
  } cases[] = {{1, 65.406}, {2, 69.296}, {3, 73.416},   {4, 77.782},
               {6, 87.307}, {10, 110.0}, {13, 130.813}, {32, 391.995}};
  for (const Case& c : cases) EXPECT_NEAR(NoteHz(c.note), c.hz, 0.001) << "N" << c.note;
}

// One reading: a text, the state it starts from, and the exact run of entries it must give, with
// the silences between notes included.
struct EntriesCase {
  const char* text;
  MusicState before;
  std::vector<Entry> entries;
};

// The size is asserted before the loop because the loop indexes both lists. A failed ASSERT leaves
// just this helper, so a caller looping over cases still goes on to the next.
void ExpectEntries(const EntriesCase& c) {
  const auto parse = ReadMusic(c.text, c.before);
  ASSERT_EQ(parse.error, "") << c.text;
  ASSERT_EQ(parse.entries.size(), c.entries.size()) << c.text;
  for (std::size_t i = 0; i < c.entries.size(); ++i) {
    EXPECT_NEAR(parse.entries[i].hz, c.entries[i].hz, 0.01) << c.text << " entry " << i;
    EXPECT_NEAR(parse.entries[i].seconds, c.entries[i].seconds, 1e-6) << c.text << " entry " << i;
    EXPECT_EQ(parse.entries[i].counted, c.entries[i].counted) << c.text << " entry " << i;
  }
}

TEST(MusicReader, LengthsTempoAndArticulation) {
  const MusicState power;  // MN T120 L4
  // Differs from the power-on state in articulation and tempo, so a reader that ignored the state
  // passed in would fail: N10 lasts 240/180/4 = 0.333333 s here and 0.5 s there.
  const MusicState legato{.legato = true, .tempo = 180, .length = 4};
  const EntriesCase cases[] = {
      // T180 L22: 240/180/22 = 60.6 ms a note, 7/8 of it sounding.
      {"T180 L22 N4", power, {{77.78, 0.0530303, true}, {0, 0.00757576, false}}},
      {"ML T180 L22 N4", power, {{77.78, 0.0606061, true}}},
      {"N10", power, {{110, 0.4375, true}, {0, 0.0625, false}}},  // L4 at T120: 0.5 s
      {"N10", legato, {{110, 0.333333, true}}},
      {"MN N10", legato, {{110, 0.291667, true}, {0, 0.0416667, false}}},
      // A pause is one counted silence whatever the articulation.
      {"P48", power, {{0, 0.0416667, true}}},
      {"P48", legato, {{0, 0.0277778, true}}},
      // Commands may follow one another without a space.
      {"T180L64N6", legato, {{87.31, 0.0208333, true}}},
      {"", power, {}},
  };
  for (const EntriesCase& c : cases) ExpectEntries(c);
}

// A length applies from where it stands in the text. The first N4 is still a half note, 240/180/2
// = 0.666667 s split 7/8 and 1/8, and the second is a 22nd note.
TEST(MusicReader, TheFirstNoteTakesTheLengthInForce) {
  const MusicState afterDrone{.legato = false, .tempo = 180, .length = 2};
  ExpectEntries({"N4 L22 N4",
                 afterDrone,
                 {{77.78, 0.583333, true},
                  {0, 0.0833333, false},
                  {77.78, 0.0530303, true},
                  {0, 0.00757576, false}}});
  const auto parse = ReadMusic("N4 L22 N4", afterDrone);
  EXPECT_EQ(parse.after.length, 22) << "the length set last stays in force";
  EXPECT_EQ(parse.after.tempo, 180);
  EXPECT_FALSE(parse.after.legato);
}

TEST(MusicReader, TheGunAndFallTunesSoundAsTheGameExpects) {
  const MusicState afterDrone{.legato = true, .tempo = 180, .length = 2};
  // The first note has no length of its own to rely on, so the state handed in matters. Entry 2 is
  // a 64th note at T180 and entry 3 a 48th pause.
  const auto gun = ReadMusic(sound_testing::kGunTune, afterDrone);
  ASSERT_EQ(gun.entries.size(), 6u);
  EXPECT_NEAR(gun.entries[2].hz, 87.31, 0.01);
  EXPECT_NEAR(gun.entries[2].seconds, 0.0208333, 1e-6);  // 21 ms notes
  EXPECT_NEAR(gun.entries[3].seconds, 0.0277778, 1e-6);  // 28 ms pauses
  EXPECT_EQ(gun.entries[3].hz, 0);

  // Continues from the state the gun tune left, as two calls in a row would.
  const auto fall = ReadMusic(sound_testing::kFallTune, gun.after);
  ASSERT_EQ(fall.entries.size(), 12u);
  EXPECT_NEAR(fall.entries.front().hz, 392.0, 0.01);
  EXPECT_NEAR(fall.entries.back().hz, 110.0, 0.01);
  EXPECT_NEAR(fall.entries[1].seconds, 240.0 / 180 / 5, 1e-9);
  EXPECT_NEAR(fall.entries.back().seconds, 240.0 / 180 / 55, 1e-9);
  // The last note is a 55th, yet 60 is left in force: a length with no note after it still carries
  // over to the next text.
  EXPECT_EQ(fall.after.length, 60);
}

TEST(MusicReader, TextsWithCommandsTheGameNeverUsesAreRefusedWhole) {
  // Legato and L22 both differ from the power-on state, so the checks below tell an untouched
  // state from one that was reset.
  const MusicState state{.legato = true, .tempo = 180, .length = 22};
  // Some of these begin with a valid note, as in "N4 O3 N4", to show that notes read before the
  // error are dropped too. Pairs such as T31 and T256 stand just outside the two ends of a range,
  // and the last number is too big for 64 bits, so it must not wrap round into a valid note.
  const char* refused[] = {
      "N4 O3 N4",
      "> N4",
      "MF N4",
      "MS N4",
      "N4.",
      "N4 N",
      "L",
      "T N4",
      "n4",
      "N0",
      "N85",
      "T31",
      "T256",
      "L0",
      "L65",
      "P0",
      "P65",
      "M",
      "XnoSuch;",
      "XidleTune",
      "X;",
      "N4 ; N4",
      "N99999999999999999999",
  };
  for (const char* text : refused) {
    const auto parse = ReadMusic(text, state);
    EXPECT_NE(parse.error, "") << text;
    EXPECT_TRUE(parse.entries.empty()) << text;
    EXPECT_EQ(parse.after.length, 22) << text;
    EXPECT_TRUE(parse.after.legato) << text;
  }
}

class MusicPlayTest : public SoundTest {};

TEST_F(MusicPlayTest, StatePersistsFromCallToCall) {
  PlayMusic("MB MN T180 XidleTune;");
  // A zero-length tone empties the queue but leaves tempo and length alone; the drone's first note
  // depends on both.
  platform::Tone(40, 0);
  PlayMusic("MB ML XdroneTune;");
  Advance(0.001);
  const auto notes = Notes();
  ASSERT_FALSE(notes.empty());
  // The drone starts legato at tempo 180 with the idle tune's L22, then plays half notes.
  EXPECT_NEAR(notes.back().hz, 65.41, 0.01);
  // 240/180/22 s, the length inherited from the idle tune.
  EXPECT_NEAR(notes.back().seconds, 0.060606, 1e-6);
  // 0.1 s is past the end of the 0.0606 s first note, so the last note traced is now the second, a
  // half note of 240/180/2 s.
  Advance(0.1);
  EXPECT_NEAR(Notes().back().seconds, 0.666667, 1e-6);
  EXPECT_EQ(platform::SoundQueueEntries(), 14);
}

TEST_F(MusicPlayTest, XPlaysASharedVariableAsItStandsAtPlayTime) {
  std::string tune = "N1";
  platform::ShareMusicVariable("tune", &tune);
  tune = "ML T180 L4 N10 N13";
  // One unknown name refuses the whole text, so the valid Xtune and XidleTune queue nothing
  // either.
  PlayMusic("MB XTUNE; XidleTune; Xtune;");  // names are exact: TUNE is not tune
  EXPECT_EQ(platform::SoundQueueEntries(), 0);
  PlayMusic("MB Xtune; Xtune;");
  // Two legato notes take one entry each, and the variable is played twice.
  EXPECT_EQ(platform::SoundQueueEntries(), 4);
}

TEST_F(MusicPlayTest, ATextThatReachesItselfIsRefused) {
  // The N1 comes before the self-reference, so an empty queue shows that nothing is queued until
  // the whole text has been expanded.
  std::string loop = "N1 Xloop;";
  platform::ShareMusicVariable("loop", &loop);
  testing::internal::CaptureStderr();
  PlayMusic("MB Xloop;");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(platform::SoundQueueEntries(), 0);
#ifndef NDEBUG
  EXPECT_NE(err.find("nested"), std::string::npos) << err;
#endif
}

TEST_F(MusicPlayTest, ARefusedTextQueuesNothingAndSaysWhyInOneLine) {
  // Holds no notes; it sets the state that the last call of this test must still find.
  PlayMusic("MB ML T180 L4");
  testing::internal::CaptureStderr();
  PlayMusic("MB L22 O3 N4");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(platform::SoundQueueEntries(), 0);
#ifndef NDEBUG
  // Columns count from 1: the O is the eighth character of the text.
  EXPECT_EQ(err, "PlayMusic: refused \"MB L22 O3 N4\": unknown command 'O' at column 8\n");
#else
  EXPECT_EQ(err, "");
#endif
  PlayMusic("N4");
  Advance(0.001);
  ASSERT_EQ(Notes().size(), 1u);
  // A legato quarter note at T180 is 240/180/4 = 0.333333 s; with L22 it would be 0.060606 s.
  EXPECT_NEAR(Notes()[0].seconds, 0.333333, 1e-6) << "the refused L22 did not take effect";
  EXPECT_EQ(CallLines().size(), 3u) << "every call is traced, refused or not";
}

}  // namespace
