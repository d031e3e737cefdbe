// Running a built program for the end-to-end tests.
#include "support/ProgramRun.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace quarlo::test {

namespace {

constexpr uid_t kNobody = 65534;

// Between fork and exec only async-signal-safe calls; any failure ends the
// child with 126 so that the test sees it. The files are opened while still
// privileged, so a child that drops root can use them.
[[noreturn]] void StartChild(const char* dir, const char* in, const char* out, const char* err,
                             const ChildSetting& setting, char* const* argv) {
  const int fdIn = open(in, O_RDONLY);
  const int fdOut = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int fdErr = open(err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fdIn < 0 || fdOut < 0 || fdErr < 0) _exit(126);
  if (dup2(fdIn, 0) < 0 || dup2(fdOut, 1) < 0 || dup2(fdErr, 2) < 0) _exit(126);
  if (chdir(dir) != 0) _exit(126);
  umask(022);
  if (setting.addressLimit != 0) {
    const rlimit limit{setting.addressLimit, setting.addressLimit};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
  }
  if (setting.asUnprivileged && geteuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
  }
  execv(argv[0], argv);
  _exit(126);
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& dir, const std::string& input, const ChildSetting& setting) {
  const ScratchFolder streams;
  const std::string in = streams.File("stdin");
  const std::string out = streams.File("stdout");
  const std::string err = streams.File("stderr");
  WriteFile(in, input);
  std::vector<std::string> words{std::string(QUARLO_BIN_DIR) + "/" + program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const std::string dirName = dir.string();

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) StartChild(dirName.c_str(), in.c_str(), out.c_str(), err.c_str(), setting, argv.data());
  int wait = 0;
  if (waitpid(pid, &wait, 0) != pid) throw std::runtime_error("waitpid failed");
  const int status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
  return {status, ReadFile(out), ReadFile(err)};
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

}  // namespace quarlo::test
