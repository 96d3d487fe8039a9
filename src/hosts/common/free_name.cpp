/*
 * Tries numbered names from 1 upwards and returns the first one not taken, or nothing once `most`
 * is passed.
 */
#include "hosts/common/free_name.h"

namespace hosts {

std::optional<std::string> FirstFreeName(int most, const std::function<std::string(int)>& named,
                                         const std::function<bool(const std::string&)>& taken) {
  for (int number = 1; number <= most; ++number) {
    std::string name = named(number);
    if (!taken(name)) return name;
  }
  return std::nullopt;
}

}  // namespace hosts
