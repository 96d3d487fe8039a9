// The first free name of a row of numbered ones ("korvelin-20250131-140509.png", then "-2", "-3",
// ...), as a host names a new file beside others of its kind: bounded, so that a row taken to its
// end is one clear refusal, never a hang or a file written over.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace hosts {

/// The first of `named(1)`, `named(2)`, ... `named(most)` that `taken` says is free; nothing when
/// all of them are taken. `taken` is asked of each name once, in order, up to the first free one,
/// so that it may claim the name it finds free (an exclusive create).
std::optional<std::string> FirstFreeName(int most, const std::function<std::string(int)>& named,
                                         const std::function<bool(const std::string&)>& taken);

}  // namespace hosts
