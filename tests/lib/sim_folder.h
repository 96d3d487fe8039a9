// For tests that run korvelin-sim: a fresh folder per test (kept when the test fails), the files
// it leaves, and the command run with its status and output.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// What one korvelin-sim command left.
struct SimRun {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

class SimFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps two suites run at once (two checkouts, two builds) apart.
    dir = fs::temp_directory_path() /
          ("korvelin-" + std::to_string(getpid()) + "-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }

  /// Runs korvelin-sim with --out in the folder, the arguments, and the script when not empty.
  SimRun Sim(const std::string& args, const std::string& script = "") {
    if (!script.empty()) std::ofstream(dir / "script") << script;
    const std::string cmd = std::string(KORVELIN_SIM) + " --out " + dir.string() + " " + args +
                            (script.empty() ? "" : " --script " + (dir / "script").string()) +
                            " >" + (dir / "stdout").string() + " 2>" + (dir / "stderr").string();
    SimRun run;
    const int raw = std::system(cmd.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(dir / "stdout");
    run.err = ReadFile(dir / "stderr");
    return run;
  }

  /// A snapshot's state document.
  nlohmann::json Json(const std::string& name) {
    return nlohmann::json::parse(ReadFile(dir / (name + ".json")));
  }

  fs::path dir;
};

}  // namespace testing_support
