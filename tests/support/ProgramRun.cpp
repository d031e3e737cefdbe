// Running a built program for the end-to-end and fault tests: fork, exec and
// the collection of what it wrote.
#include "support/ProgramRun.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "support/FileBytes.h"

namespace quarlo::test {

namespace {

// Appends what the pipe holds now; false once it is closed.
bool Drain(int fd, std::string& into) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, static_cast<size_t>(n));
  // A read of 0 bytes is the end of the pipe. An interrupted read has lost nothing, so the pipe
  // still counts as open and is polled again.
  return n > 0 || (n < 0 && errno == EINTR);
}

void Limit(int resource, uint64_t bytes) {
  // Soft and hard limits are set alike, so an unprivileged program cannot raise its own limit
  // again.
  const rlimit limit{bytes, bytes};
  if (setrlimit(resource, &limit) != 0) _exit(kChildSetUpFailed);
}

// In the child, between fork and exec: only async-signal-safe calls. The
// input is opened while still privileged, so a child that drops root can
// use it.
[[noreturn]] void StartChild(const char* dir, const char* in, const ChildSetting& setting,
                             const std::optional<uid_t>& user, const int (&outPipe)[2], const int (&errPipe)[2],
                             char* const* argv) {
  // From here on relative paths start at dir, which applies to in and to argv[0] as well.
  if (chdir(dir) != 0) _exit(kChildSetUpFailed);
  const int input = open(in, O_RDONLY);
  // The pipes are made close-on-exec, but the copies that dup2 makes are not, so streams 0 to 2
  // survive execv.
  if (input < 0 || dup2(input, 0) < 0 || dup2(outPipe[1], 1) < 0 || dup2(errPipe[1], 2) < 0) {
    _exit(kChildSetUpFailed);
  }
  for (const int fd : {input, outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
  // Comes after the streams are in place, since an earlier close would be undone by dup2.
  for (const int fd : setting.closedDescriptors) close(fd);
  // Every signal at its default and none blocked, whatever the test process
  // does with them.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  // The call fails for SIGKILL and SIGSTOP, whose action cannot be changed, so its result is not
  // looked at.
  for (int s = 1; s < NSIG; ++s) sigaction(s, &byDefault, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  umask(022);
  if (setting.fileSizeLimit) Limit(RLIMIT_FSIZE, *setting.fileSizeLimit);
  if (setting.addressLimit != 0) Limit(RLIMIT_AS, setting.addressLimit);
  // The order matters: once setuid has given up root, the process may no longer change its groups.
  // The uid number serves as the group id too.
  if (user && (setgroups(0, nullptr) != 0 || setgid(*user) != 0 || setuid(*user) != 0)) _exit(kUserSwitchRefused);
  // Returns only when the program could not be started.
  execv(argv[0], argv);
  _exit(kChildSetUpFailed);
}

}  // namespace

std::optional<uid_t> UnprivilegedUser() {
  if (geteuid() != 0) return std::nullopt;
  const passwd* nobody = getpwnam("nobody");
  return nobody != nullptr ? nobody->pw_uid : uid_t{65534};
}

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::filesystem::path& dir, const std::string& input, const ChildSetting& setting)
    : timeoutSeconds(setting.timeoutSeconds) {
  const std::string in = streams.File("stdin");
  WriteFile(in, input);
  std::vector<std::string> words{std::string(QUARLO_BIN_DIR) + "/" + program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer to the strings inside words, so words must not grow or change from here
  // until the fork.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const std::string dirName = dir.string();
  // Looked up before the fork because getpwnam is not async-signal-safe and so has no place in
  // StartChild.
  const std::optional<uid_t> user = setting.asUnprivileged ? UnprivilegedUser() : std::nullopt;
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (pipe2(err, O_CLOEXEC) != 0) {
    for (const int fd : out) close(fd);
    throw std::runtime_error("pipe failed");
  }
  std::fflush(nullptr);
  pid = fork();
  if (pid == 0) StartChild(dirName.c_str(), in.c_str(), setting, user, out, err, argv.data());
  // The parent must give up its write ends, or the pipes would never report their end and Wait
  // would go on polling.
  close(out[1]);
  close(err[1]);
  if (setting.outputReaderGone) {
    close(out[0]);
    // Wait takes a negative descriptor to mean that there is no output to collect.
    out[0] = -1;
  }
  if (pid < 0) {
    // The destructor does not run when a constructor throws, so the read ends are closed by hand.
    close(out[0]);
    close(err[0]);
    throw std::runtime_error("fork failed");
  }
  outPipe = out[0];
  errPipe = err[0];
}

RunningProgram::~RunningProgram() {
  // Still positive when Wait has not reaped the program. It is then ended and reaped here, so that
  // no zombie is left.
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  for (const int fd : {outPipe, errPipe}) close(fd);
}

void RunningProgram::Kill(int signal) const { kill(pid, signal); }

// Reads both pipes until they close (the program and anything it started
// have ended), then reaps the program; past the deadline it is killed.
ProgramRun RunningProgram::Wait() {
  ProgramRun run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  bool outOpen = outPipe >= 0;
  bool errOpen = true;
  while (outOpen || errOpen) {
    // The timedOut flag makes the kill happen once; the loop then goes on to collect what is still
    // in the pipes.
    if (!run.timedOut && std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      run.timedOut = true;
    }
    // poll skips entries with a negative descriptor, which is how a finished pipe drops out. Both
    // pipes are watched together, because a program blocked on a full error pipe would never close
    // its output.
    pollfd fds[2] = {{outOpen ? outPipe : -1, POLLIN, 0}, {errOpen ? errPipe : -1, POLLIN, 0}};
    // The 10 ms limit brings a silent program back to the deadline check.
    if (poll(fds, 2, 10) <= 0) continue;
    // Any event leads to a read, a hang-up included, since what is left in the pipe must be
    // drained before the read of 0 bytes.
    if (fds[0].revents != 0) outOpen = Drain(outPipe, run.out);
    if (fds[1].revents != 0) errOpen = Drain(errPipe, run.err);
  }
  int wait = 0;
  rusage usage{};
  // wait4 reports the resource usage of this one child, apart from other programs the tests have
  // run.
  if (wait4(pid, &wait, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  run.maxResidentKB = usage.ru_maxrss;
  // Tells the destructor that nothing is left to kill or reap.
  pid = -1;
  if (WIFSIGNALED(wait)) run.signal = WTERMSIG(wait);
  // A program ended by SIGKILL, signal 9, gets status 137.
  run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + run.signal;
  return run;
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& dir, const std::string& input, const ChildSetting& setting) {
  return RunningProgram(program, args, dir, input, setting).Wait();
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> words;
  // Runs of blanks count as one separator, so no word is empty; quotes have no special meaning.
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

}  // namespace quarlo::test
