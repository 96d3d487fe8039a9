// The held rename. Implements: rename over the C library's own (found as the next definition),
// the hold's marker in this process's memory (a forked process has it too), the first one held
// chosen by an exclusive mkdir in the gate folder, and its wait on a file there, bounded so that a
// test that never lets go ends anyway.
#include "held_rename.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace testing_support {

namespace {

namespace fs = std::filesystem;

constexpr auto kLongestHold = std::chrono::seconds(60);

std::string gateFolder;  // "" while no rename is held
std::string heldMarker;

fs::path Held(const fs::path& gate) {
  return gate / "held";
}
fs::path Go(const fs::path& gate) {
  return gate / "go";
}

void WaitIfHeld(const char* to) {
  if (gateFolder.empty() ||
      std::strstr(fs::path(to).filename().c_str(), heldMarker.c_str()) == nullptr)
    return;
  if (mkdir(Held(gateFolder).c_str(), 0755) != 0) return;  // another rename is the held one
  const auto until = std::chrono::steady_clock::now() + kLongestHold;
  std::error_code ec;
  while (!fs::exists(Go(gateFolder), ec) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

void HoldFirstRename(const fs::path& gate, const std::string& marker) {
  gateFolder = gate.string();
  heldMarker = marker;
}

bool RenameHeld(const fs::path& gate) {
  std::error_code ec;
  return fs::exists(Held(gate), ec);
}

void ReleaseRename(const fs::path& gate) {
  std::FILE* go = std::fopen(Go(gate).c_str(), "w");
  if (go != nullptr) std::fclose(go);
}

void StopHoldingRenames() {
  gateFolder.clear();
}

}  // namespace testing_support

extern "C" int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  static const auto libraryRename = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  testing_support::WaitIfHeld(to);
  return libraryRename(from, to);
}
