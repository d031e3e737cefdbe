// Running the quarlo program for the end-to-end tests.
#include "QuarloRunner.h"

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quarlo::testing_support {

namespace fs = std::filesystem;

namespace {

// Gives each run a private temporary folder, starts the program there in a forked child and
// returns its status and captured output. Run prepares the input file and all argument strings
// first, StartChild redirects the streams and replaces the process, and the parent waits before
// reading the captures. The two functions at the end build input images as raw bytes.
constexpr uid_t kNobody = 65534;

// A file that cannot be opened reads as an empty string; Snapshot is the way to tell a missing
// file from an empty one.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Between fork and exec only async-signal-safe calls; any failure ends the
// child with 126 so that the test sees it.
[[noreturn]] void StartChild(const char* dir, const char* in, const char* out, const char* err,
                             const ChildSetting& setting, char* const* argv) {
  // Opened before root is dropped: others may only pass through the outer folder, so the
  // unprivileged user could not create the capture files there.
  const int fdIn = open(in, O_RDONLY);
  const int fdOut = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int fdErr = open(err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fdIn < 0 || fdOut < 0 || fdErr < 0) _exit(126);
  if (dup2(fdIn, 0) < 0 || dup2(fdOut, 1) < 0 || dup2(fdErr, 2) < 0) _exit(126);
  if (chdir(dir) != 0) _exit(126);
  // Fixes the modes of files the program creates, whatever mask the test was started with.
  umask(022);
  if (setting.addressLimit != 0) {
    const rlimit limit{setting.addressLimit, setting.addressLimit};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
  }
  // Without root the flag has nothing to do. The user id goes last, because changing the groups
  // needs the rights it gives up.
  if (setting.asUnprivileged && geteuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
  }
  execv(argv[0], argv);
  // Reached only when execv fails.
  _exit(126);
}

}  // namespace

ProgramFolder::ProgramFolder() {
  // mkdtemp replaces the six X characters in place, so it needs a writable string that then holds
  // the real path.
  std::string pattern = (fs::temp_directory_path() / "quarlo-run-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root = pattern;
  dir = root / "work";
  fs::create_directory(dir);
  // Reachable by an unprivileged child.
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
}

ProgramFolder::~ProgramFolder() {
  std::error_code ignored;
  // A test may have taken rights away from the working folder; without them its entries could not
  // be removed. Errors are dropped because a destructor must not throw.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root, ignored);
}

void ProgramFolder::Write(const std::string& name, const std::string& bytes) const { WriteFile(dir / name, bytes); }

std::string ProgramFolder::Read(const std::string& name) const { return ReadFile(dir / name); }

std::map<std::string, std::string> ProgramFolder::Snapshot() const {
  // The map sorts by name, so two snapshots compare equal whatever order the directory is listed
  // in.
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    entries[name] = e.is_directory() ? "<folder>" : ReadFile(e.path());
  }
  return entries;
}

ProgramRun ProgramFolder::Run(const std::vector<std::string>& args, const std::string& input,
                              const ChildSetting& setting) const {
  const std::string in = (root / "stdin").string();
  const std::string out = (root / "stdout").string();
  const std::string err = (root / "stderr").string();
  // Files instead of pipes mean that neither side can block on a full buffer.
  WriteFile(in, input);
  std::vector<std::string> words{std::string(QUARLO_BIN_DIR) + "/quarlo"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer into words, which must stay unchanged until the child has started. All this
  // is built before fork because allocating in the child is not async-signal-safe.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const std::string dirName = dir.string();

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) StartChild(dirName.c_str(), in.c_str(), out.c_str(), err.c_str(), setting, argv.data());
  int wait = 0;
  if (waitpid(pid, &wait, 0) != pid) throw std::runtime_error("waitpid failed");
  // An exit with 3 gives 3; death by signal 9 gives 137.
  const int status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
  return {status, ReadFile(out), ReadFile(err)};
}

std::string CoefficientBytes(int width, int height, uint32_t seed) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  uint32_t state = seed;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Unsigned arithmetic wraps at 2^32, so a seed gives the same image on every run.
      state = state * 1664525u + 1013904223u;
      // Dropping the low 8 bits leaves 24, which a float holds exactly.
      const float unit = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;  // [-0.5, 0.5)
      // For 64 x 64 the corner is 8 x 8, with values from -1000 up to 1000; elsewhere they stay
      // within 30 of zero.
      const bool corner = x < width / 8 && y < height / 8;
      const float value = unit * (corner ? 2000.0f : 60.0f);
      const uint32_t bits = std::bit_cast<uint32_t>(value);
      for (int k = 0; k < 4; ++k) bytes += static_cast<char>((bits >> (8 * k)) & 0xFF);
    }
  }
  return bytes;
}

std::string WithFloat(std::string bytes, size_t index, float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  // Index 3 replaces bytes 12 to 15, lowest byte first; at() throws when the index lies past the
  // end.
  for (size_t k = 0; k < 4; ++k) bytes.at(4 * index + k) = static_cast<char>((bits >> (8 * k)) & 0xFF);
  return bytes;
}

}  // namespace quarlo::testing_support
