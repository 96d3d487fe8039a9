// A started machine with the recording test host, for tests of the platform and the game.
#pragma once

#include <gtest/gtest.h>

#include "platform/machine.h"
#include "test_host.h"

namespace testing_support {

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { Start({}); }
  /// A fresh machine, tracing, with a host that has recorded nothing yet.
  void Start(platform::MachineConfig config) {
    config.trace = true;
    host.Forget();
    host.stopAt = platform::kNever;
    platform::StartMachine(host, config);
  }
  TestHost host;
};

}  // namespace testing_support
