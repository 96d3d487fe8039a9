/*
 * Records which of descriptors 0 to 2 were closed before filling them, since a filled one no
 * longer looks closed.
 */
#include "hosts/common/standard_files.h"

#include "hosts/common/operating_system.h"

namespace hosts {

ClosedStandardFiles ReserveStandardFiles() {
  bool closed[3] = {};
  for (int fd = 0; fd < 3; ++fd) {
    closed[fd] = StandardFileClosed(fd);
    if (closed[fd]) OpenOnNullDevice(fd);
  }
  UseBinaryStandardFiles();
  return {closed[0], closed[1], closed[2]};
}

}  // namespace hosts
