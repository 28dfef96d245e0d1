#include "services/system/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool closedAtStart[3] = {};

}  // namespace

bool OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    closedAtStart[fd] = true;
    // The lowest free descriptor is this one, the lower ones being open.
    const int opened = open("/dev/null", O_RDWR);
    if (opened < 0) return false;
    if (opened != fd) {
      close(opened);
      return false;
    }
  }
  return true;
}

bool StartedWithout(int fd) { return fd >= 0 && fd <= 2 && closedAtStart[fd]; }
