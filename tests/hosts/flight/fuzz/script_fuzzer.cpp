// libFuzzer target over korvelin-sim's script reader (make fuzz builds and runs it).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "script_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  hosts::flight::ParsedScript parsed;
  const std::string broken = script_check::Check(input, parsed);
  if (!broken.empty()) {
    std::fprintf(stderr, "script reader: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
