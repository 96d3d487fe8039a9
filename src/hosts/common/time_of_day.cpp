/*
 * Reads a clock text by matching all of it against a pattern, then checking each field's range.
 */
#include "hosts/common/time_of_day.h"

#include <regex>
#include <string>

namespace hosts {

int ParseTimeOfDay(std::string_view text) {
  static const std::regex form(R"(([0-9]{1,2}):([0-9]{2}):([0-9]{2}))");
  const std::string s(text);
  std::smatch m;
  if (!std::regex_match(s, m, form)) return -1;
  const int h = std::stoi(m[1]), min = std::stoi(m[2]), sec = std::stoi(m[3]);
  if (h > 23 || min > 59 || sec > 59) return -1;
  // 23:59:59 gives 82800 + 3540 + 59 = 86399, the largest result.
  return h * 3600 + min * 60 + sec;
}

}  // namespace hosts
