// A started machine with a host that does nothing, for tests of the platform and the game.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine.h"

namespace testing_support {

class RecordingHost : public platform::Host {
 public:
  platform::Cycles Service(platform::Cycles now) override {
    if (now >= stopAt) platform::StopMachine();
    return stopAt;
  }
  void TraceLine(platform::Cycles, std::string_view line) override { lines.emplace_back(line); }
  platform::Cycles stopAt = platform::kNever;
  std::vector<std::string> lines;
};

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { Start({}); }
  void Start(platform::MachineConfig config) {
    config.trace = true;
    host = RecordingHost{};
    platform::StartMachine(host, config);
  }
  RecordingHost host;
};

}  // namespace testing_support
