// Outputs written in place or under a temporary name renamed into place.
#include "runfiles/CPendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "runfiles/TemporaryRegistry.h"

namespace quarlo {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel allows

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

[[noreturn]] void Fail(const std::string& target, const std::string& what) {
  throw QuarloError(ErrorKind::kOutputFailed, target + ": " + what);
}

// The file a chain of symbolic links ends at (it may not exist yet); the
// path itself when it is no link.
std::string FollowLinks(const std::string& target) {
  std::string at = target;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    std::vector<char> text(PATH_MAX);
    const ssize_t n = readlink(at.c_str(), text.data(), text.size());
    if (n < 0 || static_cast<size_t>(n) == text.size()) {
      Fail(target, std::string("cannot follow the link: ") + std::strerror(n < 0 ? errno : ENAMETOOLONG));
    }
    const std::string next(text.data(), static_cast<size_t>(n));
    // NOLINTNEXTLINE(performance-inefficient-string-concatenation): one +, on a temporary it reuses.
    at = next.front() == '/' ? next : FolderOf(at) + next;
  }
  Fail(target, std::string("cannot follow the link: ") + std::strerror(ELOOP));
}

// ".<name>.XXXXXX" beside the file, the name cut short where the whole would
// pass the folder's limit on names.
std::string TemporaryPattern(const std::string& file) {
  const std::string folder = FolderOf(file);
  std::string name = file.substr(folder.size());
  const long limit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  const size_t maxName = limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
  const size_t decoration = std::strlen("..XXXXXX");
  if (name.size() + decoration > maxName) name.resize(maxName - decoration);
  return folder + "." + name + ".XXXXXX";
}

// mkstemp creates with mode 0600; a plain fopen would have given 0666 less
// the umask, which is what users of the result expect.
mode_t CreationMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WrittenInPlace(const std::string& file) {
  struct stat st {};
  return stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

}  // namespace

CPendingFile::CPendingFile(std::string targetIn) : target(std::move(targetIn)) {
  if (target == "-") {
    inPlace = true;
    resolved = path = "/dev/stdout";
    return;
  }
  // Opened through its name, which follows every link, those of /proc
  // (/dev/stdout) included, whose text is no path.
  if (WrittenInPlace(target)) {
    inPlace = true;
    resolved = path = target;
    return;
  }
  resolved = FollowLinks(target);
  const std::string pattern = TemporaryPattern(resolved);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = -1;
  {
    // Created and listed at once: a signal in between would leave it behind.
    const CHeldSignals held;
    fd = mkstemp(name.data());
    if (fd >= 0) slot = RegisterTemporary(name.data());
  }
  if (fd < 0) Fail(target, std::string("cannot create a file in its folder: ") + std::strerror(errno));
  path = name.data();
  const bool moded = fchmod(fd, CreationMode()) == 0;
  const int savedErrno = errno;
  close(fd);
  if (!moded) Fail(target, "cannot set the permissions of " + path + ": " + std::strerror(savedErrno));
}

CPendingFile::~CPendingFile() {
  if (committed || inPlace) return;
  const CHeldSignals held;
  std::remove(path.c_str());
  UnregisterTemporary(slot);
}

void CPendingFile::CheckReplaceable() const {
  struct stat st {};
  if (stat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    Fail(target, "is a directory, cannot replace it with the output");
  }
}

void CPendingFile::CheckNotInput(const std::string& input, ErrorKind kind) const {
  struct stat in {};
  struct stat out {};
  if (stat(input.c_str(), &in) != 0 || stat(resolved.c_str(), &out) != 0) return;
  if (in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
    throw QuarloError(kind, target + ": is the input " + input + "; the output would destroy it");
  }
}

void CPendingFile::Commit() {
  if (inPlace) {
    committed = true;
    return;
  }
  const CHeldSignals held;
  if (std::rename(path.c_str(), resolved.c_str()) != 0) {
    Fail(target, std::string("cannot move the output into place: ") + std::strerror(errno));
  }
  committed = true;
  UnregisterTemporary(slot);
}

std::string CPendingFile::NameTarget(std::string message) const {
  for (size_t at = message.find(path); at != std::string::npos; at = message.find(path, at + target.size())) {
    message.replace(at, path.size(), target);
  }
  return message;
}

}  // namespace quarlo
