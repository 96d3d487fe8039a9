// The script format: the version 2 lines (exact times, the start time of day with its fraction,
// the mouse, the end), scripts without the first line read as before, the recorder's lines read
// back as what was recorded, and the closing line a recording ends with.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/flight/closing_line.h"
#include "hosts/flight/input.h"
#include "hosts/flight/reader.h"
#include "hosts/flight/replay_feed.h"
#include "hosts/flight/writer.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "sim_folder.h"

namespace {

using hosts::flight::Command;
using hosts::flight::ParsedScript;
using hosts::flight::ParseScript;
using platform::Cycles;
using platform::kCyclesPerSecond;
namespace fs = std::filesystem;

/// What the recorders of these tests name as having made their flights.
constexpr const char* kMadeBy = "korvelin 1.0 test";

// The table of exact times below puts a second at 48,000,000 cycles, so a day is
// 4,147,200,000,000, far beyond 32 bits. The product is formed in Cycles, not in int. Valid times
// of day run from 0 to one less than this.
constexpr Cycles kCyclesPerDay = 86400 * kCyclesPerSecond;

// Wraps the text in a fresh stream for each call, so no reading position or state passes from one
// case to the next. The text goes in byte for byte, so a test decides itself whether the last line
// ends in a newline, which matters to the reader.
ParsedScript Parse(const std::string& text) {
  std::istringstream in(text);
  return ParseScript(in);
}

// Times are decimal seconds turned into whole cycles by rounding to the nearest, not by cutting
// off. 0.000000021 s is 1.008 cycles and gives 1, 0.00000001 s is 0.48 and gives 0. Rounding may
// carry into the next second, as 0.999999999 does. Digits may be left out on one side of the
// point, but not on both: a lone '.' is refused in a later test.
TEST(ScriptReader, Version2TimesNameTheNearestCycle) {
  const struct {
    std::string time;
    Cycles at;
  } cases[] = {
      {"0", 0},
      {"5.1", 244'800'000},
      {"1.", kCyclesPerSecond},
      {".5", kCyclesPerSecond / 2},
      {"0.000000021", 1},            // 1.008 cycles
      {"0.00000001", 0},             // 0.48 cycles
      {"0.000000011", 1},            // 0.528 cycles
      {"0.99999998", 47'999'999},    // 47999999.04
      {"0.999999999", 48'000'000},   // 47999999.952: the next second's first cycle
      {"0.99999999", 48'000'000},    // 47999999.52
      {"0000012.250", 588'000'000},  // leading zeros are no trouble
      {"10000000", 10'000'000 * kCyclesPerSecond},
  };
  for (const auto& c : cases) {
    // The first line selects the version 2 rules for times. Without it the same text would be read
    // as version 1, through a double.
    const ParsedScript s = Parse("korvelin-script 2\n" + c.time + " quit\n");
    // The message after << is evaluated only when the assertion fails, so dereferencing the error
    // there is fine although a good script has none.
    ASSERT_FALSE(s.error) << c.time << ": " << s.error->Message();
    // An ASSERT rather than an EXPECT, because the next line indexes the first event.
    ASSERT_EQ(s.events.size(), 1u);
    EXPECT_EQ(s.events[0].at, c.at) << c.time;
  }
}

// Nine decimals are enough to name a cycle: they step by 1 ns while a cycle lasts about 20.8 ns.
// Writing is off by at most half a nanosecond, about 0.024 of a cycle, so rounding to the nearest
// cycle on reading gives the same one back.
TEST(ScriptReader, EveryCycleWrittenReadsBackAsItself) {
  std::vector<Cycles> moments;
  for (Cycles c = 0; c < 200'000; ++c) moments.push_back(c);
  // The 200,000 cycles around the first whole second, where the fraction runs up to its largest
  // value and the writer has to carry into the seconds.
  for (Cycles c = kCyclesPerSecond - 100'000; c < kCyclesPerSecond + 100'000; ++c)
    moments.push_back(c);
  // Fills the list up to 500,000 with the last 100,000 moments. They start at 9,997,200 s and span
  // about 16.5 s, so they stay under the reader's limit of 10,000,000 s. The stride of 7919 cycles
  // spreads them over many different fractions.
  for (Cycles c = 3600 * kCyclesPerSecond * 2777; moments.size() < 500'000; c += 7919)
    moments.push_back(c);  // past a hundred days of flight
  // All moments go into one script, which works only because the three ranges rise one after the
  // other: the reader refuses a time that goes backwards.
  std::string text = "korvelin-script 2\n";
  for (Cycles c : moments) text += hosts::flight::ScriptSeconds(c) + " quit\n";
  const ParsedScript s = Parse(text);
  ASSERT_FALSE(s.error) << s.error->Message();
  // The counts must agree before the loop may index both lists with one counter.
  ASSERT_EQ(s.events.size(), moments.size());
  // ASSERT stops at the first moment that differs, as a general error here would otherwise print
  // up to half a million failures.
  for (size_t i = 0; i < moments.size(); ++i)
    ASSERT_EQ(s.events[i].at, moments[i]) << hosts::flight::ScriptSeconds(moments[i]);
  // The writer uses the shortest form: no trailing zeros, and no point at all for whole seconds.
  // One cycle is 0.0000000208333 s, written rounded up as 0.000000021, which reads back as 1.008
  // cycles and so as 1.
  EXPECT_EQ(hosts::flight::ScriptSeconds(kCyclesPerSecond * 5 / 2), "2.5");
  EXPECT_EQ(hosts::flight::ScriptSeconds(1), "0.000000021");
  EXPECT_EQ(hosts::flight::ScriptSeconds(0), "0");
}

// The start is held as cycles since midnight, rounded like the times of the lines. In
// 23:59:59.999999999 the fraction is 47,999,999.952 cycles, which rounds to a full second and so
// to a full day. That wraps to 0, keeping the value below a day. The hour may have one digit, as
// in 7:05:09.25.
TEST(ScriptReader, TheStartTimeOfDayKeepsItsFractionToTheCycle) {
  const struct {
    std::string text;
    Cycles cycleOfDay;
  } cases[] = {
      {"12:00:00", 12 * 3600 * kCyclesPerSecond},
      {"7:05:09.25", (7 * 3600 + 5 * 60 + 9) * kCyclesPerSecond + kCyclesPerSecond / 4},
      {"00:00:00.000000021", 1},
      {"23:59:59.5", kCyclesPerDay - kCyclesPerSecond / 2},
      {"23:59:59.999999999", 0},  // nearer to midnight than to the last cycle of the day
  };
  for (const auto& c : cases) {
    const ParsedScript s = Parse("korvelin-script 2\nstart " + c.text + "\n1 quit\n");
    ASSERT_FALSE(s.error) << c.text << ": " << s.error->Message();
    // The start is optional and is dereferenced next, so its presence is asserted first.
    ASSERT_TRUE(s.startCycleOfDay) << c.text;
    EXPECT_EQ(*s.startCycleOfDay, c.cycleOfDay) << c.text;
  }
  // The way back through the writer, with values where a fraction could slip. A third of a second
  // is 16,000,000 cycles and has no finite decimal form: 0.333333333 s is 15,999,999.984 cycles
  // and still rounds to 16,000,000. The last cycle of the day is written with the fraction
  // .999999979, which must not round up to midnight.
  for (Cycles c : {Cycles{0}, Cycles{1}, kCyclesPerSecond / 3, kCyclesPerDay - 1,
                   (13 * 3600 + 7) * kCyclesPerSecond + 123'457}) {
    const std::string text = hosts::flight::ScriptTimeOfDay(c);
    // No first line here: 'start' with a fraction is understood in a script without a version too.
    const ParsedScript s = Parse("start " + text + "\n");
    ASSERT_TRUE(s.startCycleOfDay) << text;
    EXPECT_EQ(*s.startCycleOfDay, c) << text;
  }
}

TEST(ScriptReader, ScriptsWithoutTheFirstLineReadAsBefore) {
  // Version 1 times are read as they always were: through a double, rounded to the cycle.
  const std::string old =
      "# a run through the menu\n0 on TitleMenu snap title\n1.5 move 250 95\n1.6 press left\n"
      "3 hold shift on\n3.25 key esc\n12.25 snap mid\n0000012.2500000000000000000000 quit\n";
  // The same body is read twice, bare and under an explicit version 1 line, and both must give the
  // same times. The first line is thus optional for version 1 and changes nothing.
  const ParsedScript plain = Parse(old);
  const ParsedScript named = Parse("korvelin-script 1\n" + old);
  ASSERT_FALSE(plain.error) << plain.error->Message();
  ASSERT_FALSE(named.error) << named.error->Message();
  EXPECT_EQ(plain.version, 1);
  // The three settings are optionals, so this asks whether they are present, not what they hold: a
  // 'mouse off' would count as present too. A script that says nothing must stay distinguishable
  // from one that sets a value, as the replay's defaults depend on it.
  EXPECT_FALSE(plain.startCycleOfDay || plain.mouse || plain.endAt);
  // The times at 48,000,000 cycles a second: 1.5 s is 72,000,000, 1.6 s is 76,800,000, 12.25 s is
  // 588,000,000. The last line has far more than nine decimals. Version 1 takes it, where version
  // 2 would refuse it.
  const Cycles at[] = {0,           72'000'000,  76'800'000, 144'000'000,
                       156'000'000, 588'000'000, 588'000'000};
  ASSERT_EQ(plain.events.size(), std::size(at));
  ASSERT_EQ(named.events.size(), std::size(at));
  for (size_t i = 0; i < plain.events.size(); ++i) {
    EXPECT_EQ(plain.events[i].at, at[i]) << i;
    EXPECT_EQ(named.events[i].at, at[i]) << i;
  }
  // Index 3 is the 'hold shift on' line, since the comment line at the top makes no event. The
  // bare word 'shift' means the left shift key.
  EXPECT_EQ(plain.events[3].command, Command::Hold);
  EXPECT_EQ(plain.events[3].bit, platform::shift::kLeftShift);
}

// Reading stops at the first line that breaks a rule, and the message names that line, counting
// comment lines too. The order of times is judged in cycles: 1.99999998 s rounds to 95,999,999,
// one cycle before the 96,000,000 of the line above it, and that is already backwards. The version
// must be spelled exactly, so '03' and '3.0' are refused although 3 is known.
TEST(ScriptReader, TheNewLinesAreRefusedOneLineAtATime) {
  const struct {
    std::string script, message;
  } cases[] = {
      {"# note\nkorvelin-script 2\n", "script line 2: 'korvelin-script' belongs on the first line"},
      {"korvelin-script 0\n", "script line 1: this reader knows versions 1 to 3, not '0'"},
      {"korvelin-script 03\n", "script line 1: this reader knows versions 1 to 3, not '03'"},
      {"korvelin-script 3.0\n", "script line 1: this reader knows versions 1 to 3, not '3.0'"},
      {"korvelin-script\n", "script line 1: expected 'korvelin-script VERSION'"},
      {"korvelin-script 2\n1.0000000001 quit\n",
       "script line 2: time '1.0000000001' has more than 9 decimals"},
      {"korvelin-script 2\n1.2.3 quit\n",
       "script line 2: bad time '1.2.3' (seconds from 0 to 10000000, at most 9 decimals)"},
      {"korvelin-script 2\n. quit\n",
       "script line 2: bad time '.' (seconds from 0 to 10000000, at most 9 decimals)"},
      {"korvelin-script 2\n10000000.5 quit\n",
       "script line 2: bad time '10000000.5' (seconds from 0 to 10000000, at most 9 decimals)"},
      {"korvelin-script 2\n2 quit\n1.99999998 quit\n", "script line 3: time goes backwards"},
      {"0 quit\nstart 12:00:00\n", "script line 2: 'start' goes before the first timed line"},
      {"start 12:00:00\nstart 13:00:00\n", "script line 2: a second 'start' line"},
      {"start 24:00:00\n", "script line 1: expected 'start HH:MM:SS', a fraction allowed"},
      {"start 12:00:00.\n", "script line 1: expected 'start HH:MM:SS', a fraction allowed"},
      {"start 12:00:00.1234567891\n",
       "script line 1: expected 'start HH:MM:SS', a fraction allowed"},
      {"start 12:0:00\n", "script line 1: expected 'start HH:MM:SS', a fraction allowed"},
      {"start\n", "script line 1: 'start' takes 1 argument(s)"},
      {"mouse maybe\n", "script line 1: expected 'mouse on' or 'mouse off'"},
      {"mouse on\nmouse off\n", "script line 2: a second 'mouse' line"},
      {"1 end now\n", "script line 1: 'end' takes 0 argument(s)"},
      {"1 end\n2 quit\n", "script line 2: nothing may follow 'end'"},
      {"1 hold super on\n", "script line 1: unknown modifier 'super'"},
      {"1 shot a\n2 snap a\n", "script line 2: snapshot name 'a' used again (first at line 1)"},
      {"1 shot ../a\n", "script line 1: bad snapshot name '../a'"},
  };
  for (const auto& c : cases) {
    const ParsedScript s = Parse(c.script);
    // A script that was wrongly accepted has no error to dereference, so this must stop the test
    // before the message is compared.
    ASSERT_TRUE(s.error) << c.script;
    EXPECT_EQ(s.error->Message(), c.message) << c.script;
    // Nothing is handed out from a refused script, not even the good lines before the bad one, as
    // in '1 end' followed by '2 quit'. A caller can't play half of it by accident.
    EXPECT_TRUE(s.events.empty());
  }
}

// The line naming what made a flight: kept as written, or the flight refused with the reason; a
// flight of an older version, or one that leaves the line out, reads as before.
TEST(ScriptReader, TheMadeByLineIsKeptOrRefused) {
  // Both parts are valid by themselves, so a refusal in the table comes from the made-by line put
  // between or around them. The line's place is fixed: second, directly under a version of 3 or
  // later.
  const std::string head = "korvelin-script 3\n";
  const std::string flight = "start 12:00:00\nmouse on\n1 move 10 20\n2 end  # done\n";
  // A row with an empty message must be read, and then madeBy is compared; a row with a message
  // must be refused with exactly that text. The row with 90 letters brings the words 'korvelin 1.0
  // aaa...' to 103 characters, over the limit of 100.
  const struct {
    std::string script;
    std::string madeBy;   // what the reader keeps of a flight it reads
    std::string message;  // or why it refuses the flight
  } cases[] = {
      {head + "made-by korvelin 1.0 4f3e2a1b0c9d\n" + flight, "korvelin 1.0 4f3e2a1b0c9d", ""},
      {head + "made-by\tkorvelin-page  1.0 unknown  # the page\n" + flight,
       "korvelin-page 1.0 unknown", ""},
      {"\xef\xbb\xbfkorvelin-script 3\r\nmade-by korvelin-sim 1.0 test\r\n1 quit\r\n",
       "korvelin-sim 1.0 test", ""},
      {head + flight, "", ""},
      {"korvelin-script 2\n" + flight, "", ""},
      {flight, "", ""},
      {"korvelin-script 2\nmade-by korvelin 1.0 test\n" + flight, "",
       "script line 2: 'made-by' belongs on the second line, after 'korvelin-script 3' or later"},
      {head + "start 12:00:00\nmade-by korvelin 1.0 test\n", "",
       "script line 3: 'made-by' belongs on the second line, after 'korvelin-script 3' or later"},
      {head + "made-by korvelin 1.0 test\nmade-by korvelin 1.0 test\n", "",
       "script line 3: 'made-by' belongs on the second line, after 'korvelin-script 3' or later"},
      {"made-by korvelin 1.0 test\n", "",
       "script line 1: 'made-by' belongs on the second line, after 'korvelin-script 3' or later"},
      {head + "made-by korvelin 1.0\n", "",
       "script line 2: expected 'made-by PROGRAM VERSION BUILD'"},
      {head + "made-by\n", "", "script line 2: expected 'made-by PROGRAM VERSION BUILD'"},
      {head + "made-by korvelin 1.0 test extra\n", "",
       "script line 2: expected 'made-by PROGRAM VERSION BUILD'"},
      {head + "made-by korvelin 1.0 " + std::string(90, 'a') + "\n", "",
       "script line 2: a made-by line longer than 100 characters"},
      {head + "made-by korvelin 1.0 \x1b]0;owned\x07\n", "",
       "script line 2: made-by words of printable characters only, not 'korvelin 1.0 "
       "\\x1b]0;owned\\x07'"},
      {head + "made-by korvelin 1.0 caf\xc3\xa9\n", "",
       "script line 2: made-by words of printable characters only, not 'korvelin 1.0 "
       "caf\u00e9'"},
  };
  for (const auto& c : cases) {
    const ParsedScript s = Parse(c.script);
    // One comparison covers both kinds of row: a script without an error counts as the empty
    // message, so an unexpected refusal shows its reason in the failure.
    EXPECT_EQ(s.error ? s.error->Message() : "", c.message) << c.script;
    // What madeBy holds after a refusal is left open by this test.
    if (!c.message.empty()) continue;
    // The kept text is the three words joined by single spaces. Tabs, doubled spaces, a trailing
    // comment and a carriage return do not survive, so two flights of the same build compare equal
    // however the line was spaced.
    EXPECT_EQ(s.madeBy, c.madeBy) << c.script;
    EXPECT_FALSE(s.events.empty()) << c.script;
  }
}

// A flight of a format newer than the reader's is refused whole, in one line naming the build that
// made it, whatever it holds after its first lines.
TEST(ScriptReader, ANewerVersionIsRefusedNamingItsBuild) {
  // The range of known versions is part of the message, so these expectations change together with
  // the newest version the reader knows.
  const std::string newer = ", newer than this reader's 1 to 3";
  // The build is taken from the second line only, and only when a space follows 'made-by': a
  // made-by on the third line, or 'made-bykorvelin', counts as no build named. The line is not
  // held to the three-word form, as a later format may change it, so extra words and even a '#'
  // note are quoted. Control characters are shown escaped, and the quote is cut at 80 characters
  // with dots after the closing quotation mark.
  const struct {
    std::string script, message;
  } cases[] = {
      {"korvelin-script 4\nmade-by korvelin 2.0 0123456789ab\n1 quit\n",
       "script line 1: a flight of version 4" + newer +
           ", made by 'korvelin 2.0 0123456789ab': replay it with that build or a later one"},
      {"korvelin-script 17\r\nmade-by korvelin-page 5.1 unknown extra words  # later\r\n",
       "script line 1: a flight of version 17" + newer +
           ", made by 'korvelin-page 5.1 unknown extra words  # later': replay it with that "
           "build or a later one"},
      {"korvelin-script 4\nmade-by \x1b[2Jkorvelin\xe2\x80\xae 2.0\n",
       "script line 1: a flight of version 4" + newer +
           ", made by '\\x1b[2Jkorvelin\\u202e 2.0': replay it with that build or a later one"},
      {"korvelin-script 4\nmade-by " + std::string(200, 'x') + "\n",
       "script line 1: a flight of version 4" + newer + ", made by '" + std::string(80, 'x') +
           "'...: replay it with that build or a later one"},
      {"korvelin-script 4\n",
       "script line 1: a flight of version 4" + newer + " (it names no build that made it)"},
      {"korvelin-script 999999999\nstart 12:00:00\nmade-by korvelin 9.0 x\n",
       "script line 1: a flight of version 999999999" + newer +
           " (it names no build that made it)"},
      {"korvelin-script 4\nmade-bykorvelin 2.0 x\n",
       "script line 1: a flight of version 4" + newer + " (it names no build that made it)"},
  };
  for (const auto& c : cases) {
    const ParsedScript s = Parse(c.script);
    ASSERT_TRUE(s.error) << c.script;
    EXPECT_EQ(s.error->Message(), c.message) << c.script;
    EXPECT_TRUE(s.events.empty()) << c.script;
  }
}

// Result lines say what the flight achieved and are not input, so they go into a list of their own
// and a replay has nothing to feed in for them. They still share the script's order of times and
// its line numbers.
TEST(ScriptReader, AGamesResultLineIsReadApartFromTheInput) {
  using hosts::flight::GameEnd;
  using hosts::flight::GameResult;
  const std::string head = "korvelin-script 3\n1 move 10 20\n";
  // The time at the start of a result line is when the game ended, and 'from' is its take-off. The
  // text after '#' is only a comment, and the reader takes the score from the number.
  const ParsedScript two = Parse(head +
                                 "61.5 game 1 from 2.25 score 1300 rated  # LOOKING SHARP CAPTAIN\n"
                                 "62 press left\n"
                                 "90 game 2 from 70 score -25 early\n90 end\n");
  ASSERT_FALSE(two.error) << two.error->Message();
  // The three are the move, the press and the end. The two result lines lie between them and must
  // not shift them.
  EXPECT_EQ(two.events.size(), 3u) << "the input and the end line, no result line";
  // The fields are the game's number, its take-off, its end, its score and how it ended. 'from
  // 2.25' becomes two seconds and a quarter, 'score -25' keeps its sign, and the words 'rated' and
  // 'early' choose the last field.
  EXPECT_EQ(two.games,
            (std::vector<GameResult>{
                {1, 2 * kCyclesPerSecond + kCyclesPerSecond / 4,
                 61 * kCyclesPerSecond + kCyclesPerSecond / 2, 1300, GameEnd::Rated},
                {2, 70 * kCyclesPerSecond, 90 * kCyclesPerSecond, -25, GameEnd::Early}}));
  // Games count up from 1 without gaps or repeats, and a take-off may not lie before the end of
  // the previous game or after its own end. So game 2 from 60 is refused when game 1 ended at 61.
  // A score has to fit 16 signed bits and be written as a plain whole number. Version 2 does not
  // know the command at all.
  const struct {
    std::string script;
    const char* message;
  } cases[] = {
      {"korvelin-script 2\n61 game 1 from 2 score 0 rated\n",
       "script line 2: unknown command 'game'"},
      {head + "61 game 2 from 2 score 0 rated\n",
       "script line 3: game '2' out of order: game 1 comes next"},
      {head + "61 game 1 from 2 score 0 rated\n70 game 1 from 62 score 0 rated\n",
       "script line 4: game '1' out of order: game 2 comes next"},
      {head + "61 game 1 from 62 score 0 rated\n",
       "script line 3: game 1 takes off at '62', not between the game before it and its own end"},
      {head + "61 game 1 from 2 score 0 rated\n70 game 2 from 60 score 0 rated\n",
       "script line 4: game 2 takes off at '60', not between the game before it and its own end"},
      {head + "61 game 1 from 2 score 40000 rated\n",
       "script line 3: bad score '40000' (a whole number from -32768 to 32767)"},
      {head + "61 game 1 from 2 score 1e3 rated\n",
       "script line 3: bad score '1e3' (a whole number from -32768 to 32767)"},
      {head + "61 game 1 from 2 score 0 won\n",
       "script line 3: expected 'game N from SECONDS score S rated|early'"},
      {head + "61 game 1 at 2 score 0 rated\n",
       "script line 3: expected 'game N from SECONDS score S rated|early'"},
      {head + "61 game 1 from 2 score 0\n",
       "script line 3: expected 'game N from SECONDS score S rated|early'"},
      {head + "61 game 1 from 2.0000000001 score 0 rated\n",
       "script line 3: time '2.0000000001' has more than 9 decimals"},
      {head + "0.5 game 1 from 0 score 0 rated\n", "script line 3: time goes backwards"},
      {head + "9 end\n10 game 1 from 2 score 0 rated\n", "script line 4: nothing may follow 'end'"},
  };
  for (const auto& c : cases) {
    const ParsedScript s = Parse(c.script);
    ASSERT_TRUE(s.error) << c.script;
    EXPECT_EQ(s.error->Message(), c.message) << c.script;
    // Cleared like the events: in the row where game 2 is out of order, game 1 was already read
    // well and is still not handed out.
    EXPECT_TRUE(s.games.empty());
  }
}

TEST(ScriptRecorderInMemory, AGamesResultLineReadsBackAsItWasRecorded) {
  using hosts::flight::GameEnd;
  // The odd cycles test the exactness of both times. Seven cycles are 0.000000145833 s, written as
  // .000000146, which reads back as 7.008 and so as 7.
  const hosts::flight::GameResult games[] = {
      {1, kCyclesPerSecond * 3 + 7, kCyclesPerSecond * 61, 1300, GameEnd::Rated},
      {2, kCyclesPerSecond * 70, kCyclesPerSecond * 90 + 1, 0, GameEnd::Early}};
  hosts::flight::ScriptRecorder rec(kMadeBy);
  // The target is chosen before Begin, which writes the opening lines into it.
  rec.OpenInMemory();
  rec.Begin(0, true);
  rec.Button(kCyclesPerSecond, platform::button::kRight, true);
  // The games are recorded in the order of their ends, between the button at 1 s and the end at 91
  // s. The reader would refuse them in another order.
  for (const auto& game : games) rec.Game(game);
  rec.End(kCyclesPerSecond * 91, "ended=1 status=0");
  // The newline at the front of the searched text pins the match to the start of a line. The
  // recorder adds the remark after '#' itself: a rank for the rated game, 'ended early' for the
  // other.
  EXPECT_NE(rec.text().find("\n61 game 1 from 3.000000146 score 1300 rated  # LOOKING SHARP "
                            "CAPTAIN\n"),
            std::string::npos)
      << rec.text();
  EXPECT_NE(rec.text().find("\n90.000000021 game 2 from 70 score 0 early  # ended early\n"),
            std::string::npos)
      << rec.text();
  const ParsedScript read = Parse(rec.text());
  ASSERT_FALSE(read.error) << read.error->Message();
  // Comparing whole results checks all the fields at once, take-off and end to the very cycle.
  EXPECT_EQ(read.games, (std::vector<hosts::flight::GameResult>{games[0], games[1]}));
}

TEST(ScriptReader, SettingsAndTheEndAreKept) {
  const ParsedScript s = Parse(
      "korvelin-script 2\n# a flight\nstart 08:30:00.5\nmouse off\n1 hold rshift on\n"
      "1 lock insert on\n2.5 end  # ended=1\n");
  ASSERT_FALSE(s.error) << s.error->Message();
  EXPECT_EQ(s.version, 2);
  EXPECT_EQ(*s.startCycleOfDay, (8 * 3600 + 30 * 60) * kCyclesPerSecond + kCyclesPerSecond / 2);
  // 'mouse off' gives a value that is present and false, which is not the same as having no mouse
  // line.
  EXPECT_EQ(*s.mouse, false);
  EXPECT_EQ(*s.endAt, 5 * kCyclesPerSecond / 2);
  // The end line counts as an event as well as filling endAt and endNote, and stands last. The
  // settings lines make no events.
  ASSERT_EQ(s.events.size(), 3u);
  EXPECT_EQ(s.events[0].bit, platform::shift::kRightShift);
  EXPECT_EQ(s.events[1].bit, platform::shift::kInsert);
  EXPECT_EQ(s.events[2].command, Command::End);
  EXPECT_EQ(s.endNote, "ended=1");
  // A message shows the note, so it holds nothing a terminal would act on.
  EXPECT_EQ(Parse("1 end  # ended=1 \x1b[2J\xe2\x80\xae\n").endNote, "ended=1 \\x1b[2J\\u202e");
  // A shared flight's note shows on one line however long it is: 4000 letters, 4 KB of words.
  const std::string word(4000, 'w');
  // The limit is 200 characters, with dots added when something was cut. The 4000 letters are
  // chosen to stay under the limit of 4096 characters for a line, which would refuse the script
  // instead.
  EXPECT_EQ(Parse("1 end # " + word + "\n").endNote, std::string(200, 'w') + "...");
  std::string words;
  for (int i = 0; i < 800; ++i) words += "word ";
  const std::string noted = Parse("1 end # " + words + "\n").endNote;
  // Words of five characters put the cut right after a space, as 40 times 5 is 200. The space
  // stays in front of the dots: the note is cut by length and neither trimmed nor moved to a
  // word's end.
  EXPECT_EQ(noted, words.substr(0, 200) + "...");
  // Exactly 200 characters fit, so there are no dots.
  EXPECT_EQ(Parse("1 end # " + std::string(200, 'x') + "\n").endNote, std::string(200, 'x'));
}

// A flight cut short anywhere (a full disk, a kill) reads as its whole lines: a cut line is left
// out with a warning naming it, never read as another line ("move 245 9" for "move 245 96").
TEST(ScriptReader, AFlightCutAnywhereKeepsItsWholeLines) {
  const std::string flight =
      "korvelin-script 2\nstart 12:00:00\nmouse on\n0.5 move 245 96\n1.25 press left\n"
      "# a note\n1.5 release left\n2 move 3 4\n2 end  # ended=1\n";
  // Starts behind the whole first line, because a cut inside it would leave no version 2 script,
  // and the rule for cut lines belongs to those. The last round, with cut equal to the size, is
  // the complete flight.
  for (std::size_t cut = std::string("korvelin-script 2\n").size(); cut <= flight.size(); ++cut) {
    const std::string kept = flight.substr(0, cut);
    // Everything up to and including the last newline. One is always found, since the first line
    // is never cut.
    const std::string whole = kept.substr(0, kept.rfind('\n') + 1);
    const ParsedScript read = Parse(kept), wholeRead = Parse(whole);
    ASSERT_FALSE(read.error) << kept << "\n" << read.error->Message();
    // The main check: a cut line that was read after all would give one event more than the whole
    // lines do.
    ASSERT_EQ(read.events.size(), wholeRead.events.size()) << kept;
    for (std::size_t i = 0; i < read.events.size(); ++i) {
      EXPECT_EQ(read.events[i].at, wholeRead.events[i].at) << kept;
      EXPECT_EQ(read.events[i].x, wholeRead.events[i].x) << kept;
    }
    const std::string cutLine = kept.substr(whole.size());
    // Something is lost only if the rest holds more than spaces and is not a comment. A cut right
    // after a newline leaves nothing, and '# a no' was never an instruction, so neither earns a
    // warning, while '0.5 move 245 9' does.
    const bool lost = cutLine.find_first_not_of(' ') != std::string::npos && cutLine[0] != '#';
    EXPECT_EQ(read.warning.has_value(), lost) << kept;
    if (lost) {
      // The cut line is the one after the last newline, so its number is the count of newlines
      // plus one.
      EXPECT_EQ(read.warning->line,
                static_cast<int>(std::count(kept.begin(), kept.end(), '\n')) + 1);
      EXPECT_EQ(read.warning->why, "left out: no newline ends it (a flight cut short)");
    }
  }
  // A script without the first line is written by hand: its last line counts without a newline.
  const ParsedScript handWritten = Parse("0 move 245 96\n1 quit");
  EXPECT_FALSE(handWritten.warning);
  EXPECT_EQ(handWritten.events.size(), 2u);
}

TEST(ScriptReader, AByteOrderMarkAndCarriageReturnsAreNoPartOfTheLines) {
  // Kept as a string of its own and joined with +, because a hex escape in C++ takes all the hex
  // digits that follow: written in one literal, the 0 of '0 snap a' would become part of the last
  // escape.
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    std::string script;
    std::size_t events;
    std::string error;  // "": none
  } cases[] = {
      {bom + "korvelin-script 2\r\n1 quit\r\n", 1, ""},
      {bom + "0 snap a\n", 1, ""},
      {"0 snap a\n" + bom + "1 quit\n", 0, "script line 2: bad time '\\ufeff1'"},
      {"0 quit" + std::string(4090, ' ') + "\r\n", 1, ""},
      {"0 quit" + std::string(4091, ' ') + "\r\n", 0, "script line 1: longer than 4096 characters"},
      {"korvelin-script 2\n1 quit\r", 0, ""},  // cut before its newline: left out
  };
  for (const auto& c : cases) {
    const ParsedScript s = Parse(c.script);
    // Only the beginning of the message is compared, as long as the expected text, so the row
    // about the bad time need not repeat the bounds that follow. PrintToString shows carriage
    // returns and the mark as escapes, which would be invisible in a failure otherwise.
    EXPECT_EQ(s.error ? s.error->Message().substr(0, c.error.size()) : "", c.error)
        << ::testing::PrintToString(c.script);
    EXPECT_EQ(s.events.size(), c.events) << ::testing::PrintToString(c.script);
  }
}

// The messages of a time or a position that cannot be read say what can.
TEST(ScriptReader, TheBoundsOfTimesAndPositionsAreInTheirMessages) {
  // Numbers are plain decimal ones: neither '1e3' nor '0x10' is taken, though general number
  // parsers would accept them. The note on nine decimals appears in the version 2 message only, as
  // version 1 has no such limit. A bad position quotes both numbers, whichever of them was wrong.
  const struct {
    std::string script, message;
  } cases[] = {
      {"-1 quit\n", "script line 1: bad time '-1' (seconds from 0 to 10000000)"},
      {"korvelin-script 2\n1e3 quit\n",
       "script line 2: bad time '1e3' (seconds from 0 to 10000000, at most 9 decimals)"},
      {"0 move 1000000 0\n",
       "script line 1: bad position '1000000 0' (whole numbers from -99999 to 999999)"},
      {"0 move 0 -100000\n",
       "script line 1: bad position '0 -100000' (whole numbers from -99999 to 999999)"},
      {"0 move 0x10 0\n",
       "script line 1: bad position '0x10 0' (whole numbers from -99999 to 999999)"},
  };
  for (const auto& c : cases) {
    const ParsedScript s = Parse(c.script);
    ASSERT_TRUE(s.error) << c.script;
    EXPECT_EQ(s.error->Message(), c.message);
  }
  // Both ends of the range belong to it. Leading zeros do not count as size, so thirteen digits
  // that mean 5 are fine, and '-0' is a valid number.
  const ParsedScript edges = Parse("0 move -99999 999999\n0 move 0000000000005 -0\n");
  ASSERT_FALSE(edges.error) << edges.error->Message();
  EXPECT_EQ(edges.events[0].x, -99999);
  EXPECT_EQ(edges.events[0].y, 999999);
  EXPECT_EQ(edges.events[1].x, 5);
}

// Adds nothing to the fixture. It gives the recorder tests that need real files a suite of their
// own, with the folder 'dir' to write in.
class ScriptRecorderTest : public testing_support::SimFolderTest {};

// What the window records reads back as the same inputs at the same cycles, the shift state of
// every Esc included, and the moves of one moment as one line.
TEST_F(ScriptRecorderTest, ARecordingReadsBackAsWhatWasRecorded) {
  using namespace platform;
  const fs::path path = dir / "flight.script";
  // One list of calls for all the recorders below, so that their texts can be compared byte for
  // byte: a difference can only come from where a recorder writes.
  const auto record = [](hosts::flight::ScriptRecorder& rec) {
    rec.Begin((23 * 3600 + 59 * 60) * kCyclesPerSecond + 17, true);
    rec.MouseAt(100, 10, 20);
    rec.MouseAt(100, 11, 21);  // the same moment: one line, the last place
    rec.Button(100, button::kLeft, true);
    rec.MouseAt(48'000, 639, 0);
    // The recorder gets the full shift state with each Esc and writes only what changed since the
    // last one, then the key. Here that is a hold and a lock going on. At the next Esc the right
    // shift goes off and caps lock on while num lock stays, and at the third both locks go off.
    rec.Esc(48'001, shift::kNumLock | shift::kRightShift);
    rec.Esc(48'002, shift::kNumLock | shift::kCapsLock);
    rec.Esc(48'003, 0);
    rec.Button(50'000, button::kLeft, false);
    rec.Shot(50'000, "korvelin-20250101-120000");
    // The outcome has to be reported for the shot's line to be written. Lines after a shot wait
    // until then.
    rec.ShotSaved("korvelin-20250101-120000", true);
    rec.WindowClosed(kCyclesPerSecond * 90 + 7);
    rec.End(kCyclesPerSecond * 91, "ended=1 status=0");
  };
  std::string alsoInMemory;
  {
    // The block ends the recorder's life before the file is read, so nothing can still be waiting
    // in it.
    hosts::flight::ScriptRecorder rec(kMadeBy);
    ASSERT_TRUE(rec.Open(path.string())) << rec.error();
    // Asked for after Open and before the first line, so the copy in memory holds the recording
    // from its beginning.
    rec.AlsoInMemory();
    record(rec);
    ASSERT_TRUE(rec.Finish()) << rec.error();
    alsoInMemory = rec.text();
  }
  const std::string text = testing_support::ReadFile(path);
  // rfind with position 0 looks at the start of the text only, so this means 'begins with'.
  EXPECT_EQ(text.rfind("korvelin-script 3\nmade-by korvelin 1.0 test\n", 0), 0u) << text;
  // Into memory (the page's downloads), the very same bytes; beside a file (the logbook's copy)
  // too, also when the file cannot be written.
  hosts::flight::ScriptRecorder inMemory(kMadeBy);
  inMemory.OpenInMemory();
  record(inMemory);
  EXPECT_TRUE(inMemory.Finish());
  EXPECT_EQ(inMemory.text(), text);
  EXPECT_EQ(alsoInMemory, text);
  // On Linux /dev/full opens normally and refuses what is written with 'no space left'. Finish
  // therefore reports the failure, yet the copy in memory must be complete.
  if (fs::exists("/dev/full")) {
    hosts::flight::ScriptRecorder full(kMadeBy);
    ASSERT_TRUE(full.Open("/dev/full"));
    full.AlsoInMemory();
    record(full);
    EXPECT_FALSE(full.Finish());
    EXPECT_EQ(full.text(), text);
  }
  std::istringstream in(text);
  const ParsedScript s = ParseScript(in);
  ASSERT_FALSE(s.error) << s.error->Message() << "\n" << text;
  EXPECT_EQ(s.version, hosts::flight::kNewestVersion);
  EXPECT_EQ(s.madeBy, kMadeBy);
  EXPECT_EQ(*s.startCycleOfDay, (23 * 3600 + 59 * 60) * kCyclesPerSecond + 17);
  EXPECT_EQ(*s.mouse, true);
  // The end is the moment given to End, not the earlier one when the window was closed. Both have
  // their own line.
  EXPECT_EQ(*s.endAt, kCyclesPerSecond * 91);
  EXPECT_EQ(s.endNote, "ended=1 status=0");

  struct Want {
    Command command;
    Cycles at;
  };
  // Three Esc calls become nine events. At 48,001 come a hold, a lock and the key, at 48,002 the
  // same three kinds, and at 48,003 two locks and the key. The changes always stand before the
  // key, so that the state is right when the key arrives. The two mouse moves at cycle 100 are one
  // event.
  const std::vector<Want> want = {
      {Command::Move, 100},
      {Command::Press, 100},
      {Command::Move, 48'000},
      {Command::Hold, 48'001},
      {Command::Lock, 48'001},
      {Command::Key, 48'001},
      {Command::Hold, 48'002},
      {Command::Lock, 48'002},
      {Command::Key, 48'002},
      {Command::Lock, 48'003},
      {Command::Lock, 48'003},
      {Command::Key, 48'003},
      {Command::Release, 50'000},
      {Command::Shot, 50'000},
      {Command::WindowClosed, kCyclesPerSecond * 90 + 7},
      {Command::End, kCyclesPerSecond * 91},
  };
  // Asserted before the loop and the fixed indexes below, which rely on there being 16 events.
  ASSERT_EQ(s.events.size(), want.size()) << text;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(s.events[i].command, want[i].command) << "event " << i << "\n" << text;
    EXPECT_EQ(s.events[i].at, want[i].at) << "event " << i;
  }
  // The second move at cycle 100 replaced the first, so the place is 11, 21 and not 10, 20.
  EXPECT_EQ(s.events[0].x, 11);
  EXPECT_EQ(s.events[0].y, 21);
  // Index 13 is the shot in the table above. Its name is looked up through the script, so the
  // script has to be there as long as names are needed.
  EXPECT_EQ(s.NameOf(s.events[13]), "korvelin-20250101-120000");

  // Fed in as a host plays them, the keys carry the shift states they were recorded with.
  std::uint8_t state = 0;
  // Kept as int, because a vector of std::uint8_t would be printed as characters when the
  // comparison fails.
  std::vector<int> atKeys;
  for (const auto& e : s.events) {
    // The state is noted at the key itself, after the holds and locks before it were applied. A
    // change written behind its key would give the state of the Esc before.
    if (e.command == Command::Key) atKeys.push_back(state);
    if (e.command == Command::Hold || e.command == Command::Lock)
      hosts::flight::ApplyInput(e, state);
  }
  EXPECT_EQ(atKeys, (std::vector<int>{shift::kNumLock | shift::kRightShift,
                                      shift::kNumLock | shift::kCapsLock, 0}));
}

// Every word the recorder writes reads back as the input it wrote: each button pressed and
// released, each modifier and lock set and cleared, the shift-state bits all taken once.
TEST(ScriptVocabulary, EveryWordTheRecorderWritesReadsBackAsWritten) {
  using hosts::flight::BitWord;
  hosts::flight::ScriptRecorder rec(kMadeBy);
  rec.OpenInMemory();
  rec.Begin(0, true);
  struct Want {
    Command command;
    int bit;
    bool on;
  };
  // Filled in step with the calls to the recorder, so the list of words decides how many events
  // are expected. A word added to one of the lists is tested without a change here.
  std::vector<Want> want;
  Cycles at = 1;
  int buttonBits = 0, shiftBits = 0;
  for (const BitWord& b : hosts::flight::kButtonWords) {
    rec.Button(at, b.bit, true);
    rec.Button(at + 1, b.bit, false);
    // 'on' stays false for buttons, as press and release are commands of their own. Only holds and
    // locks use it.
    want.push_back({Command::Press, b.bit, false});
    want.push_back({Command::Release, b.bit, false});
    at += 2;
    // The bits met so far are gathered in a mask. Two words sharing a bit would fail here, as the
    // writer could not tell which word to use.
    EXPECT_EQ(buttonBits & b.bit, 0) << b.word;
    buttonBits |= b.bit;
  }
  const struct {
    Command command;
    std::span<const BitWord> words;
  } shiftWords[] = {{Command::Hold, hosts::flight::kModifierWords},
                    {Command::Lock, hosts::flight::kLockWords}};
  for (const auto& kind : shiftWords) {
    for (const BitWord& s : kind.words) {
      // One bit goes on and then the state returns to 0, so each word gives exactly four events:
      // its line with 'on', the key, its line with 'off', the key.
      rec.Esc(at, static_cast<std::uint8_t>(s.bit));
      rec.Esc(at + 1, 0);
      want.push_back({kind.command, s.bit, true});
      want.push_back({Command::Key, 0, false});
      want.push_back({kind.command, s.bit, false});
      want.push_back({Command::Key, 0, false});
      at += 2;
      EXPECT_EQ(shiftBits & s.bit, 0) << s.word;
      shiftBits |= s.bit;
    }
  }
  EXPECT_EQ(buttonBits,
            platform::button::kLeft | platform::button::kRight | platform::button::kMiddle);
  // Modifiers and locks together cover all eight bits of the shift state, so no state the recorder
  // is given holds a bit without a word.
  EXPECT_EQ(shiftBits, 0xFF);
  // No End follows, so the flush makes sure nothing is still waiting when the text is read. A
  // script without an end line is valid.
  rec.Flush();

  const ParsedScript s = Parse(rec.text());
  ASSERT_FALSE(s.error) << s.error->Message() << "\n" << rec.text();
  ASSERT_EQ(s.events.size(), want.size()) << rec.text();
  for (size_t i = 0; i < want.size(); ++i) {
    const auto& e = s.events[i];
    EXPECT_EQ(e.command, want[i].command) << "event " << i << "\n" << rec.text();
    // A key event is compared by its command alone, as its bit and 'on' say nothing about the
    // shift state.
    if (want[i].command == Command::Key) continue;
    EXPECT_EQ(e.bit, want[i].bit) << "event " << i;
    EXPECT_EQ(e.on, want[i].on) << "event " << i;
  }
}

// A move waits for the next line or a flush, as more moves may follow at its moment.
TEST(ScriptRecorderInMemory, AWaitingMoveIsWrittenByFlush) {
  hosts::flight::ScriptRecorder rec(kMadeBy);
  rec.OpenInMemory();
  // Opening writes nothing. The first lines come with Begin.
  EXPECT_EQ(rec.text(), "");
  rec.Begin(0, false);
  const std::string begun = rec.text();
  EXPECT_EQ(begun.rfind("korvelin-script 3\nmade-by korvelin 1.0 test\n", 0), 0u) << begun;
  rec.MouseAt(platform::kCyclesPerSecond, 320, 100);
  // The move is known to the recorder but not yet in the text, since another at the same cycle
  // could still replace it.
  EXPECT_EQ(rec.text(), begun);
  rec.Flush();
  EXPECT_EQ(rec.text(), begun + "1 move 320 100\n");
}

// Taken piece by piece as it is written (the page's hand-over), the text is the whole recording.
TEST(ScriptRecorderInMemory, TheTextTakenInPiecesIsTheWholeRecording) {
  hosts::flight::ScriptRecorder whole(kMadeBy), pieces(kMadeBy);
  whole.OpenInMemory();
  pieces.OpenInMemory();
  std::string taken;
  // Both recorders get the same calls in the same order, and only 'pieces' has its text taken in
  // between. Taking must neither drop a waiting line nor write it early, or the joined pieces
  // would differ from the text left alone.
  for (hosts::flight::ScriptRecorder* rec : {&whole, &pieces}) {
    rec->Begin(0, true);
    if (rec == &pieces) taken += rec->TakeText();
    rec->MouseAt(100, 1, 2);
    if (rec == &pieces) taken += rec->TakeText();  // the move still waits: nothing taken
    rec->Button(100, platform::button::kLeft, true);
    rec->Flush();
    if (rec == &pieces) taken += rec->TakeText();
    rec->End(200, "ended=1");
    if (rec == &pieces) taken += rec->TakeText();
  }
  EXPECT_EQ(taken, whole.text());
  EXPECT_EQ(pieces.text(), "") << "nothing kept after it was taken";
  // Taking again with nothing new gives an empty text, not the last piece once more.
  EXPECT_EQ(pieces.TakeText(), "");
}

TEST_F(ScriptRecorderTest, AFileThatCannotBeWrittenSaysSo) {
  hosts::flight::ScriptRecorder rec(kMadeBy);
  // A folder that does not exist is noticed by Open itself, which returns false and leaves the
  // reason in error().
  EXPECT_FALSE(rec.Open((dir / "no-such-folder" / "flight.script").string()));
  EXPECT_NE(rec.error().find("cannot write"), std::string::npos) << rec.error();
  if (access("/dev/full", W_OK) == 0) {
    hosts::flight::ScriptRecorder full(kMadeBy);
    // Here Open succeeds, because the device refuses writes and not opening. The failure shows up
    // only later, so a caller has to look at Finish as well as at Open.
    ASSERT_TRUE(full.Open("/dev/full"));
    full.Begin(0, true);
    full.End(1, "");
    EXPECT_FALSE(full.Finish());
    EXPECT_NE(full.error().find("/dev/full"), std::string::npos) << full.error();
  }
}

// A recording never destroys what it did not make: a file, a link's target or a device stays as
// it was until the flight begins, and a recording that never began (no display, no window)
// leaves everything as it found it; one that began replaces a file's text, a link staying a link.
TEST_F(ScriptRecorderTest, ARecordingThatNeverBeganLeavesEveryFileAsItWas) {
  const fs::path file = dir / "best.flight", link = dir / "link.flight", fresh = dir / "new.flight",
                 folder = dir / "folder";
  // 'begins' says whether the flight starts after Open, 'opens' whether Open itself should
  // succeed. The folder is the one path that cannot be opened.
  const struct {
    std::string path;
    bool begins;
    bool opens;
  } cases[] = {
      {file.string(), false, true}, {link.string(), false, true},    {fresh.string(), false, true},
      {"/dev/null", false, true},   {file.string(), true, true},     {link.string(), true, true},
      {fresh.string(), true, true}, {folder.string(), false, false},
  };
  for (const auto& c : cases) {
    // Every round sets the files up anew, because a round that begins replaces one of them.
    // Removing the link takes away the link alone, so its target is removed separately.
    fs::remove_all(dir / "target");
    fs::remove(file);
    fs::remove(link);
    fs::remove(fresh);
    fs::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the recorder opens it.
    std::ofstream(file) << "1 snap best\n";
    std::ofstream(dir / "target") << "1 snap target\n";
    fs::create_symlink(dir / "target", link);
    hosts::flight::ScriptRecorder rec(kMadeBy);
    ASSERT_EQ(rec.Open(c.path), c.opens) << c.path << ": " << rec.error();
    if (c.begins) {
      rec.Begin(0, true);
      rec.End(5, "ended=1");
      EXPECT_TRUE(rec.Finish()) << rec.error();
    } else {
      // Also reached after an Open that failed, so Abandon has to cope with a recorder that has no
      // file.
      rec.Abandon();
    }
    const std::string recorded = c.begins ? "korvelin-script 3\n" : "";
    const auto begins = [&](const fs::path& p) {
      return testing_support::ReadFile(p).rfind(recorded, 0) == 0;
    };
    // The old text must be there in all rounds but the one where this very file was recorded into.
    // The line for the link's target below works the same way.
    EXPECT_EQ(testing_support::ReadFile(file) == "1 snap best\n", !(c.begins && c.path == file))
        << c.path;
    EXPECT_TRUE(fs::is_symlink(link)) << c.path;
    EXPECT_EQ(testing_support::ReadFile(dir / "target") == "1 snap target\n",
              !(c.begins && c.path == link))
        << c.path;
    // A new file may remain only if the flight began. When it did not, nothing must be left behind
    // at that path, not even an empty file.
    EXPECT_EQ(fs::exists(fresh), c.begins && c.path == fresh) << c.path;
    if (c.begins) {
      // Recording into the link writes through to its target, so that is where the text is looked
      // for.
      EXPECT_TRUE(begins(c.path == link ? dir / "target" : fs::path(c.path))) << c.path;
    }
    // Checked after every round: neither writing nor giving up may remove the device or put a
    // regular file in its place.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_directory(folder));
  }
}

// A screenshot's line waits for its outcome, and the lines after it with it: one that was not
// saved has none, and the others keep their order.
TEST(ScriptRecorderInMemory, AScreenshotNotSavedHasNoLine) {
  hosts::flight::ScriptRecorder rec(kMadeBy);
  rec.OpenInMemory();
  rec.Begin(0, true);
  // The length after the opening lines, so the checks below see only what was added and do not
  // depend on the wording of the opening.
  const std::size_t begun = rec.text().size();
  rec.Shot(48'000'000, "lost");
  rec.Button(96'000'000, platform::button::kLeft, true);
  rec.Shot(144'000'000, "kept");
  rec.MouseAt(192'000'000, 5, 6);
  rec.Flush();
  EXPECT_EQ(rec.text().size(), begun) << "held until the outcome of 'lost'";
  // The outcomes may come in another order than the shots. This one is remembered, but 'kept'
  // stands behind 'lost', whose outcome is still open, so nothing can be written yet.
  rec.ShotSaved("kept", true);
  EXPECT_EQ(rec.text().size(), begun) << "still held for 'lost'";
  rec.ShotSaved("lost", false);
  // With 'lost' settled its line is dropped and all that waited comes out in order, including
  // 'kept', whose outcome was already known. The line at 1 s is simply absent.
  EXPECT_EQ(rec.text().substr(begun), "2 press left\n3 shot kept\n4 move 5 6\n");
  rec.Shot(240'000'000, "unknown");  // its outcome never comes
  rec.End(288'000'000, "");
  EXPECT_TRUE(rec.Finish());
  // At the end the recorder stops waiting: a shot without an outcome has no line at 5 s, and the
  // end is written all the same. An empty note leaves the end line without a '#'.
  EXPECT_EQ(rec.text().substr(begun), "2 press left\n3 shot kept\n4 move 5 6\n6 end\n");
}

// A disk that fills under a recording stops it at the first write that fails and says so; what
// reached the disk replays up to its last whole line.
TEST_F(ScriptRecorderTest, ARecordingCutByAFullDiskReplaysToItsLastWholeLine) {
  const fs::path small = dir / "small";
  fs::create_directories(small);
  // Mounting needs rights an ordinary user does not have, so the test is skipped rather than
  // failed without them. Eight kilobytes fill up after a few hundred lines.
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=8k") != 0)
    GTEST_SKIP() << "a small file system cannot be mounted: " << std::strerror(errno);
  const fs::path path = small / "flight";
  hosts::flight::ScriptRecorder rec(kMadeBy);
  ASSERT_TRUE(rec.Open(path.string())) << rec.error();
  rec.Begin(0, true);
  int moves = 0;
  // Stops as soon as the recorder reports an error. The bound of 10,000 keeps the loop from
  // running on if it never does.
  for (; moves < 10'000 && rec.error().empty(); ++moves) {
    // The moves are 10 ms apart, and the extra 7 cycles give them long fractions such as
    // 0.010000146, so the lines are long and vary in length.
    rec.MouseAt(moves * 480'000 + 7, moves % 640, moves % 200);
    // Without the flush the text could stay in a buffer, and the full disk would be noticed much
    // later than the write that met it.
    rec.Flush();
  }
  EXPECT_FALSE(rec.Finish());
  EXPECT_EQ(rec.error(), "cannot write '" + path.string() + "' (No space left on device)");
  // Must come before the unmount below, as the file is gone with its file system.
  const std::string text = testing_support::ReadFile(path);
  std::istringstream in(text);
  const ParsedScript s = ParseScript(in);
  // MNT_DETACH takes the mount away even if something in it is still open. It stands before the
  // assertions that can leave the test, so a failure does not leave the mount behind.
  umount2(small.c_str(), MNT_DETACH);
  ASSERT_FALSE(s.error) << s.error->Message();
  // The five lines the recorder writes ahead of the moves make no events, so they are taken off
  // the count of newlines. What remains is the number of moves that reached the disk whole.
  const auto whole = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) - 5;
  EXPECT_EQ(s.events.size(), whole);
  EXPECT_GT(whole, 100u);
  // The counter includes the move whose write failed, so at least one must be missing from the
  // file.
  EXPECT_LT(whole, static_cast<std::size_t>(moves));
  // The disk may happen to fill exactly at a line's end, and then there is no cut line to warn
  // about.
  EXPECT_EQ(s.warning.has_value(), text.back() != '\n');
}

// The line korvelin-sim ends with, which a replay in the window compares with the recording's.
TEST(ClosingLine, SaysHowWhenWhereAndWithWhatScore) {
  // The line's form is compared as text, so it must not vary: six decimals always, even for 0
  // seconds, a '-' where the phase is empty so that each field keeps a value, and a sign on a
  // negative score.
  const struct {
    platform::RunResult run;
    double seconds;
    std::string phase;
    int score;
    std::string line;
  } cases[] = {
      {{true, 0},
       257.4573804,
       "ClosingScreen",
       2125,
       "ended=1 status=0 seconds=257.457380 phase=ClosingScreen score=2125"},
      {{false, 0},
       30.0001225,
       "TakeOff",
       0,
       "ended=0 status=0 seconds=30.000122 phase=TakeOff score=0"},
      {{true, 3}, 0, "", -40, "ended=1 status=3 seconds=0.000000 phase=- score=-40"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hosts::flight::ClosingLine(c.run, c.seconds, c.phase, c.score), c.line);
}

// The machine a flight replays on, in the window and in the page: the one it was flown on.
TEST(ReplayConfig, TheFlightsStartAndMouseNoonAndAMouseWithout) {
  // The start is split into whole seconds and the cycles beyond them: 23:59:58.5 becomes second
  // 86,398 and 24,000,000 cycles. A setting the flight does not have falls back on its own, so a
  // flight with only a mouse line still starts at noon, 43,200 seconds into the day.
  const struct {
    std::string settings;
    int second;
    Cycles intoSecond;
    bool mouse;
  } cases[] = {
      {"korvelin-script 2\nstart 23:59:58.5\nmouse off\n", 86398, kCyclesPerSecond / 2, false},
      {"korvelin-script 2\nmouse on\n", 12 * 3600, 0, true},
      {"1 key esc\n", 12 * 3600, 0, true},
  };
  for (const auto& c : cases) {
    const ParsedScript script = Parse(c.settings);
    ASSERT_FALSE(script.error) << c.settings;
    const platform::MachineConfig config = hosts::flight::ReplayConfig(script);
    EXPECT_EQ(config.startSecondOfDay, c.second) << c.settings;
    EXPECT_EQ(config.startCyclesIntoSecond, c.intoSecond) << c.settings;
    EXPECT_EQ(config.mouseInstalled, c.mouse) << c.settings;
  }
}

// What the window prints and the page shows after a replay: the builds named only when they
// differ, whichever programs made and replayed the flight.
TEST(ReplayVerdict, TheReplaysClosingLineBesideTheFlights) {
  const std::string line = "ended=1 status=0 seconds=40.500000 phase=ClosingScreen score=50";
  const std::string other = "ended=0 status=0 seconds=12.000000 phase=TakeOff score=0";
  // The two differ in the program's name but agree in version and build. That counts as the same
  // build, so no row with 'window' names the builds though the page did the replaying.
  const std::string window = "korvelin 1.0 4f3e2a1b0c9d", page = "korvelin-page 1.0 4f3e2a1b0c9d";
  const std::string older = "korvelin 0.9 0123456789ab";
  // An empty end note means the flight does not say how it ended, so the verdict makes no
  // comparison. An empty made-by leaves the builds out, since there is nothing to compare. If both
  // the flight's line and the builds are named, they share one pair of brackets, parted by a
  // semicolon.
  const struct {
    std::string endNote;
    std::string flightMadeBy;
    std::string verdict;
  } cases[] = {
      {line, window, "the replay ended as the flight did: " + line},
      {line, "", "the replay ended as the flight did: " + line},
      {other, window,
       "the replay ended otherwise than the flight: " + line + " (the flight: " + other + ")"},
      {"", window, "the replay ended: " + line},
      {line, older,
       "the replay ended as the flight did: " + line + " (made by " + older + ", replayed by " +
           page + ")"},
      {other, older,
       "the replay ended otherwise than the flight: " + line + " (the flight: " + other +
           "; made by " + older + ", replayed by " + page + ")"},
      {"", older,
       "the replay ended: " + line + " (made by " + older + ", replayed by " + page + ")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hosts::flight::ReplayVerdict(c.endNote, line, c.flightMadeBy, page), c.verdict)
        << c.endNote << " / " << c.flightMadeBy;
  }
}

// What a player is told as a replay ends, in plain words.
TEST(ReplaySentence, SaysHowTheReplayEndedBesideTheFlight) {
  using hosts::flight::ReplayEnd;
  // The caller decides whether the replay matched, and the scores are only told. So 'otherwise'
  // may stand with 150 on both sides, when something other than the score differed. Without a
  // flight score the comparison is left out, and a score of exactly 1 is '1 point'.
  const struct {
    ReplayEnd how;
    int score;
    std::optional<int> flightScore;
    const char* said;
  } cases[] = {
      {ReplayEnd::Matched, 1300, 1300, "Replay matched the flight: 1300 points"},
      {ReplayEnd::Otherwise, 0, 150,
       "This replay ended otherwise: 0 points where the flight had 150"},
      {ReplayEnd::Otherwise, 150, 150,
       "This replay ended otherwise: 150 points where the flight had 150"},
      {ReplayEnd::Otherwise, 0, std::nullopt, "This replay ended otherwise: 0 points"},
      {ReplayEnd::Matched, 1, 1, "Replay matched the flight: 1 point"},
      {ReplayEnd::Stopped, 75, std::nullopt, "Replay stopped at 75 points"},
      {ReplayEnd::Unsaid, 150, std::nullopt, "Replay ended: 150 points"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hosts::flight::ReplaySentence(c.how, c.score, c.flightScore), c.said);
  }
}

// The sentence of a replay watched from a game's take-off: that game's score when everything went
// as the flight's lines say; else the first game from it on that went otherwise, or the end.
TEST(ReplaySentence, AWatchedGameIsToldByItsOwnScore) {
  using hosts::flight::GameEnd;
  using hosts::flight::GameResult;
  const platform::Cycles s = platform::kCyclesPerSecond;
  hosts::flight::ParsedScript flight;
  // Two games that differ in score, so the number in the sentence shows which of them was chosen.
  flight.games = {GameResult{1, 10 * s, 200 * s, 1300, GameEnd::Rated},
                  GameResult{2, 220 * s, 300 * s, 150, GameEnd::Rated}};
  const std::string end = "ended=1 status=0 seconds=310.000000 phase=ClosingScreen score=150";
  flight.endNote = end;
  flight.endAt = 310 * s;
  // A replay in which the first game went as recorded, and the second ended 20 seconds early with
  // no points.
  std::vector<GameResult> second = flight.games;
  second[1].score = 0;
  second[1].at = 280 * s;
  const std::string otherEnd = "ended=1 status=0 seconds=290.000000 phase=ClosingScreen score=0";
  // 'from' is the moment the watching starts, matched to a game's take-off. At 0 no game takes
  // off, so the flight's final score is told. Watching game 1 while only game 2 went wrong tells
  // of game 2, as it comes later. In the last row all games agree, but the closing line says 320
  // seconds instead of 310, and that alone makes it 'otherwise'.
  const struct {
    platform::Cycles from;
    std::vector<GameResult> replayed;
    std::string closingLine;
    bool stopped;
    const char* said;
  } cases[] = {
      {10 * s, flight.games, end, false, "Replay matched the flight: 1300 points"},
      // A take-off read back from its seconds, a cycle early or late: still that game.
      {10 * s - 1, flight.games, end, false, "Replay matched the flight: 1300 points"},
      {220 * s + 1, flight.games, end, false, "Replay matched the flight: 150 points"},
      {220 * s, flight.games, end, false, "Replay matched the flight: 150 points"},
      {0, flight.games, end, false, "Replay matched the flight: 150 points"},
      {10 * s, second, otherEnd, false,
       "This replay ended otherwise: 0 points where the flight had 150"},
      {220 * s, second, otherEnd, false,
       "This replay ended otherwise: 0 points where the flight had 150"},
      {220 * s,
       {flight.games[0]},
       "ended=0 status=0 seconds=230.000000 phase=TakeOff score=0",
       true,
       "Replay stopped at 0 points"},
      {220 * s, flight.games, "ended=1 status=0 seconds=320.000000 phase=ClosingScreen score=150",
       false, "This replay ended otherwise: 150 points where the flight had 150"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hosts::flight::WatchedSentence(flight, c.from, c.replayed, c.closingLine, c.stopped),
              c.said)
        << platform::SecondsOf(c.from);
  }
}

// A flight without result lines is told by its end line: matched, ended otherwise (its score
// named only when the end line has one), or, with no end line, only how the replay ended.
TEST(ReplaySentence, AFlightWithoutGamesIsToldByItsEndLine) {
  // The replay's own line is the same in all rows, so its 75 points appear in each sentence and
  // only the flight's end note changes the wording.
  const std::string closing = "ended=1 status=0 seconds=40.000000 phase=ClosingScreen score=75";
  const struct {
    const char* endNote;
    const char* said;
  } cases[] = {
      {"ended=1 status=0 seconds=40.000000 phase=ClosingScreen score=75",
       "Replay matched the flight: 75 points"},
      {"ended=1 status=0 seconds=90.000000 phase=ClosingScreen score=150",
       "This replay ended otherwise: 75 points where the flight had 150"},
      {"lorem ipsum dolor sit amet", "This replay ended otherwise: 75 points"},
      {"", "Replay ended: 75 points"},
  };
  for (const auto& c : cases) {
    hosts::flight::ParsedScript flight;
    flight.endNote = c.endNote;
    // An empty note stands for a flight without an end line, so it gets no end time either. In the
    // other rows the end is set, as the reader would do for an 'end' line with a note.
    if (!flight.endNote.empty()) flight.endAt = 40 * platform::kCyclesPerSecond;
    // No games on either side and a start at 0 leave the end note as the only thing to compare.
    // The note without a score still counts as a different ending, but no points can be named for
    // the flight.
    EXPECT_EQ(hosts::flight::WatchedSentence(flight, 0, {}, closing, false), c.said) << c.endNote;
  }
}

}  // namespace
