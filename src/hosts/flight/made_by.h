// What made a flight, as its made-by line names it: the program that recorded it, the program's
// version and the build (the commit it was built from, "unknown" where the sources were no git
// checkout, "test" in a build of the test suite).
#pragma once

#include <string>
#include <string_view>

namespace hosts::flight {

/// The programs that record or replay flights, by the names their made-by words give them.
inline constexpr std::string_view kWindowProgram = "korvelin";
inline constexpr std::string_view kPageProgram = "korvelin-page";
inline constexpr std::string_view kSimProgram = "korvelin-sim";

/// This build's id, set once for the native and the WebAssembly build by CMakeLists.txt.
extern const std::string_view kBuildId;

/// "PROGRAM VERSION BUILD": the made-by words of `program` in this build.
std::string MadeByWords(std::string_view program);

/// "VERSION BUILD" of made-by words: the build, whichever program it made.
std::string_view BuildOf(std::string_view madeBy);

}  // namespace hosts::flight
