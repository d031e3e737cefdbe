// Standard descriptors and signals of a program.
#include "programs/ProcessSetup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "runfiles/TemporaryRegistry.h"

namespace quarlo {

void PrepareProcess() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open takes the lowest free descriptor: this one.
    if (open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) _exit(127);
  }
  InstallRunSignals();
}

}  // namespace quarlo
