// Where the window's screenshots go and under what names: the pictures folder from
// XDG_PICTURES_DIR, the user-dirs file or ~/Pictures (never the current folder), made when
// missing; a new time-stamped name each time, never one a file has; the reason when there is
// none. And the file itself: the picture at 4:3, 3200x2400.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "hosts/window/screenshot.h"
#include "sim_folder.h"

namespace {

using hosts::window::NewScreenshotPath;
using hosts::window::PicturesFolder;
namespace fs = std::filesystem;

/// Sets the environment a test asks for and puts the one before back afterwards.
class ScreenshotTest : public testing_support::SimFolderTest {
 protected:
  // Runs after the base set-up and leaves all three variables unset, so a test starts from no
  // environment of its own and the developer's real folders cannot decide a result.
  void SetUp() override {
    SimFolderTest::SetUp();
    for (const char* name : {"HOME", "XDG_PICTURES_DIR", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      // The value is copied into a string before unsetenv, because the pointer from getenv need
      // not outlive a change to the environment.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        // The 1 overwrites whatever the test set under the same name.
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        // A variable that was unset before is removed again; otherwise a test's Set would leak
        // into the tests after it.
        unsetenv(name.c_str());
      }
    }
    SimFolderTest::TearDown();
  }
  static void Set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

 private:
  // nullopt means the variable was not set at all, which is kept apart from set but empty.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ScreenshotTest, ThePicturesFolderIsTheUsersOwn) {
  const fs::path home = dir / "home";
  struct {
    const char* what;
    const char* xdg;       // XDG_PICTURES_DIR, or null
    const char* userDirs;  // the line in ~/.config/user-dirs.dirs, or null
    bool hasHome;
    fs::path folder;
  } cases[] = {
      {"XDG_PICTURES_DIR first", "/srv/shots", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", true,
       "/srv/shots"},
      {"the user-dirs file, $HOME expanded", nullptr, "XDG_PICTURES_DIR=\"$HOME/Bilder\"", true,
       home / "Bilder"},
      {"the user-dirs file, a path of its own", nullptr, "XDG_PICTURES_DIR=\"/data/p\"", true,
       "/data/p"},
      {"no user-dirs file: ~/Pictures", nullptr, nullptr, true, home / "Pictures"},
      {"no home at all: none, not the current folder", nullptr, nullptr, false, ""},
  };
  for (const auto& c : cases) {
    // Each row starts from an empty home: without this the "/data/p" line of the third row would
    // still be there for the fourth, which expects ~/Pictures.
    fs::remove_all(home);
    fs::create_directories(home / ".config");
    if (c.userDirs != nullptr) {
      // The temporary stream closes at the end of the statement, so the file is complete before
      // PicturesFolder reads it.
      std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                         << c.userDirs << "\n";
    }
    // Clears what the row before set; "/srv/shots" from the first row would otherwise win over the
    // user-dirs file in the second.
    unsetenv("XDG_PICTURES_DIR");
    unsetenv("HOME");
    if (c.xdg != nullptr) Set("XDG_PICTURES_DIR", c.xdg);
    if (c.hasHome) Set("HOME", home.string());
    EXPECT_EQ(PicturesFolder(), c.folder) << c.what;
  }
}

TEST_F(ScreenshotTest, EachShotGetsANewNameInAFolderMadeForIt) {
  const fs::path pictures = dir / "new" / "pictures";
  Set("XDG_PICTURES_DIR", pictures.string());
  // Files already there under this second's names and the next's are never handed out.
  std::set<fs::path> taken;
  // The next second is covered too because the clock may tick over between here and the calls
  // below.
  for (const std::time_t t : {std::time(nullptr), std::time(nullptr) + 1}) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    // The stamp takes 24 characters and its terminator, 9 for the prefix and 15 for date and time,
    // so it fits the 32.
    std::strftime(stamp, sizeof stamp, "korvelin-%Y%m%d-%H%M%S", &local);
    fs::create_directories(pictures);
    // With the plain name and "-2" both taken, a shot in these seconds needs yet another suffix.
    for (const std::string end : {".png", "-2.png"}) {
      taken.insert(pictures / (stamp + end));
      std::ofstream(pictures / (stamp + end)) << "taken";
    }
  }
  const std::regex name(R"(korvelin-\d{8}-\d{6}(-\d+)?\.png)");
  std::set<fs::path> named;
  // The loop writes nothing at the paths it gets, so shots within one second differ only if
  // NewScreenshotPath itself keeps them apart.
  for (int i = 0; i < 4; ++i) {
    const hosts::window::ShotResult shot = NewScreenshotPath();
    ASSERT_EQ(shot.error, "");
    EXPECT_EQ(shot.path.parent_path(), pictures);
    EXPECT_TRUE(std::regex_match(shot.path.filename().string(), name)) << shot.path;
    EXPECT_EQ(taken.count(shot.path), 0u) << "a file has " << shot.path;
    EXPECT_TRUE(named.insert(shot.path).second) << "handed out twice: " << shot.path;
  }
}

TEST_F(ScreenshotTest, WithoutAFolderTheReasonIsGiven) {
  struct {
    const char* what;
    bool blocked;  // a file stands where the folder should be made
    const char* says;
  } cases[] = {
      {"no pictures folder can be named", false, "no pictures folder"},
      {"the folder cannot be made", true, "cannot make "},
  };
  // The order matters: the first row relies on the variables SetUp unset, and the second sets one
  // that stays set.
  for (const auto& c : cases) {
    if (c.blocked) {
      // A regular file as the parent makes creating the folder fail whatever the user's
      // permissions, even for root.
      std::ofstream(dir / "file") << "not a folder";
      Set("XDG_PICTURES_DIR", (dir / "file" / "pictures").string());
    }
    const hosts::window::ShotResult shot = NewScreenshotPath();
    EXPECT_TRUE(shot.path.empty()) << c.what;
    // rfind from position 0 matches only at the start, so the rest of the message is free to vary.
    EXPECT_EQ(shot.error.rfind(c.says, 0), 0u) << c.what << ": " << shot.error;
  }
}

TEST_F(ScreenshotTest, TheFileIsThePictureAtFourToThree) {
  hosts::window::Frame frame;
  frame.pixels[0][0] = 4;
  for (int c = 0; c < 16; ++c) frame.rgb[static_cast<std::size_t>(c)] = platform::PaletteRgb(c);
  const fs::path path = dir / "shot.png";
  EXPECT_EQ(hosts::window::SaveScreenshot(frame, path), "");
  const std::string png = testing_support::ReadFile(path);
  // A PNG has an 8-byte signature, then the header chunk's length and type, 4 bytes each; width is
  // at 16 and height at 20, so 24 bytes must be there before they are read.
  ASSERT_GT(png.size(), 24u);
  // Reads a big-endian 32-bit number. The casts matter: 3200 is 00 00 0C 80, and 80 as a signed
  // char would extend its sign over the upper bytes.
  auto word = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(word(16), 3200u);
  EXPECT_EQ(word(20), 2400u);
  // Unlike NewScreenshotPath, SaveScreenshot does not make the folder: a missing one gives a
  // reason back.
  EXPECT_NE(hosts::window::SaveScreenshot(frame, dir / "missing" / "shot.png"), "");
  EXPECT_FALSE(fs::exists(dir / "missing")) << "a failed write leaves nothing";
}

}  // namespace
