#include "hosts/common/standard_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace hosts {

ClosedStandardFiles ReserveStandardFiles() {
  bool closed[3] = {};
  for (int fd = 0; fd < 3; ++fd) {
    closed[fd] = fcntl(fd, F_GETFD) == -1 && errno == EBADF;
    if (closed[fd]) open("/dev/null", O_RDWR);  // takes the lowest free number, `fd`
  }
  return {closed[0], closed[1], closed[2]};
}

}  // namespace hosts
