// Opening an input file only when it is a regular file, so that a FIFO or a
// device is refused at once instead of blocking until a writer appears.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "base/QuarloError.h"

namespace quarlo {

// Returns a stream opened for reading with mode ("r" or "rb"), or nullptr with
// errno set when the file cannot be opened. Throws QuarloError of the given
// kind, "<name>: is not a regular file", for a folder, FIFO or device.
inline std::FILE* OpenRegularFile(const std::string& fileName, const char* mode, ErrorKind kind) {
  // Non-blocking, so that opening a FIFO does not wait for a writer; it
  // changes nothing for a regular file and is cleared before reading.
  const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const int flags = regular ? fcntl(fd, F_GETFL) : -1;
  std::FILE* file = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, mode) : nullptr;
  if (file == nullptr) {
    const int savedErrno = errno;
    close(fd);
    if (!regular) throw QuarloError(kind, fileName + ": is not a regular file");
    errno = savedErrno;
  }
  return file;
}

}  // namespace quarlo
