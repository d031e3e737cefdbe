// Temporary output files renamed into place on success.
#include "runfiles/CPendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/QuarloError.h"

namespace quarlo {

namespace {

std::string TemporaryPattern(const std::string& target) {
  const size_t slash = target.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, nameStart) + "." + target.substr(nameStart) + ".XXXXXX";
}

// mkstemp creates with mode 0600; a plain fopen would have given 0666 less
// the umask, which is what users of the result expect.
mode_t CreationMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

CPendingFile::CPendingFile(const std::string& targetIn) : target(targetIn) {
  const std::string pattern = TemporaryPattern(target);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0)
    throw QuarloError(ErrorKind::kOutputFailed,
                      target + ": cannot create a file in its folder: " + std::strerror(errno));
  path = name.data();
  const bool moded = fchmod(fd, CreationMode()) == 0;
  const int savedErrno = errno;
  close(fd);
  if (!moded) {
    std::remove(path.c_str());
    throw QuarloError(ErrorKind::kOutputFailed,
                      target + ": cannot set the permissions of " + path + ": " + std::strerror(savedErrno));
  }
}

CPendingFile::~CPendingFile() {
  if (!committed) std::remove(path.c_str());
}

void CPendingFile::CheckReplaceable() const {
  struct stat st {};
  if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    throw QuarloError(ErrorKind::kOutputFailed, target + ": is a directory, cannot replace it with the output");
  }
}

void CPendingFile::Commit() {
  if (std::rename(path.c_str(), target.c_str()) != 0) {
    throw QuarloError(ErrorKind::kOutputFailed,
                      target + ": cannot move the output into place: " + std::strerror(errno));
  }
  committed = true;
}

std::string CPendingFile::NameTarget(std::string message) const {
  for (size_t at = message.find(path); at != std::string::npos; at = message.find(path, at + target.size())) {
    message.replace(at, path.size(), target);
  }
  return message;
}

}  // namespace quarlo
