// fork and exec of the programs under test.
#include "ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace quarlo::hardening {

namespace {

// Starts a program with its standard streams redirected and gathers its output and ending into a
// ChildResult. Standard input comes from a temporary file, so the parent need not feed a pipe
// while it reads the other two. The constructor forks; the child goes into Exec, which never
// returns, and the parent keeps the read ends for Wait. A positive pid means the child is still to
// be reaped: Wait resets it to -1, otherwise the destructor kills and reaps the child.
std::string MakeTempFile(const std::string& content) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quarlo-child-XXXXXX").string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("cannot create a file like " + pattern);
  const bool written = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  close(fd);
  if (!written) throw std::runtime_error("cannot write " + pattern);
  return pattern;
}

// Appends what the pipe holds now; false once it is closed.
bool Drain(int fd, std::string& into) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, static_cast<size_t>(n));
  return n > 0 || (n < 0 && errno == EINTR);
}

void Limit(int resource, unsigned long bytes) {
  // Soft and hard limit alike, so an unprivileged program cannot raise it again.
  const rlimit limit{bytes, bytes};
  if (setrlimit(resource, &limit) != 0) _exit(126);
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void Exec(const ChildSetup& setup, const std::string& path, char* const* argv, const std::string& in,
                       const int (&outPipe)[2], const int (&errPipe)[2]) {
  // A failed step shows up as exitStatus in the result: 125 folder, 124 streams, 126 limit, 123
  // user, 127 exec.
  if (chdir(setup.folder.c_str()) != 0) _exit(125);
  const int input = open(in.c_str(), O_RDONLY);
  // The input file is opened before the user switch because mkstemp made it readable by its owner
  // only. The dup2 copies lose O_CLOEXEC and so survive the exec.
  if (input < 0 || dup2(input, 0) < 0 || dup2(outPipe[1], 1) < 0 || dup2(errPipe[1], 2) < 0) _exit(124);
  for (const int fd : {input, outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
  if (setup.fileSizeLimit) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    Limit(RLIMIT_FSIZE, *setup.fileSizeLimit);
  }
  if (setup.addressSpaceLimit) Limit(RLIMIT_AS, *setup.addressSpaceLimit);
  // Groups go first and the user last: after setuid the process would lack the privilege to change
  // its groups.
  if (setup.user && (setgroups(0, nullptr) != 0 || setgid(*setup.user) != 0 || setuid(*setup.user) != 0)) _exit(123);
  execv(path.c_str(), argv);
  _exit(127);
}

}  // namespace

ChildSetup MakeSetup(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   const std::string& input) {
  ChildSetup setup;
  setup.program = program;
  setup.args = args;
  setup.folder = folder;
  setup.input = input;
  return setup;
}

// A relative path with a slash is resolved by execv after the chdir, hence against the child's
// working folder.
std::string ProgramPath(const std::string& name) {
  return name.find('/') == std::string::npos ? std::string(QUARLO_BIN_DIR) + "/" + name : name;
}

ChildProcess::ChildProcess(const ChildSetup& setup)
    : timeoutSeconds(setup.timeoutSeconds), inPath(MakeTempFile(setup.input)) {
  const std::string path = ProgramPath(setup.program);
  std::vector<std::string> words{path};
  words.insert(words.end(), setup.args.begin(), setup.args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::fflush(nullptr);
  pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) Exec(setup, path, argv.data(), inPath, out, err);
  // While the parent held a write end, its reads would never see end of file and Wait would not
  // finish.
  close(out[1]);
  close(err[1]);
  outPipe = out[0];
  errPipe = err[0];
}

ChildProcess::~ChildProcess() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  for (const int fd : {outPipe, errPipe}) close(fd);
  std::remove(inPath.c_str());
}

void ChildProcess::Kill(int signal) const { kill(pid, signal); }

// Reads both pipes until they close (the program and anything it started
// have ended), then reaps the program; past the deadline it is killed.
ChildResult ChildProcess::Wait() {
  ChildResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  bool outOpen = true;
  bool errOpen = true;
  while (outOpen || errOpen) {
    // The flag makes the kill happen once; the loop then goes on to collect output still in the
    // pipes.
    if (!result.timedOut && std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      result.timedOut = true;
    }
    // poll skips negative descriptors, so a closed pipe is left out. Its 10 ms limit brings the
    // loop back to the deadline check when the program is silent.
    pollfd fds[2] = {{outOpen ? outPipe : -1, POLLIN, 0}, {errOpen ? errPipe : -1, POLLIN, 0}};
    if (poll(fds, 2, 10) <= 0) continue;
    // Any event counts, since a hang-up without data must reach Drain too, whose read of 0 bytes
    // marks the pipe closed.
    if (fds[0].revents != 0) outOpen = Drain(outPipe, result.out);
    if (fds[1].revents != 0) errOpen = Drain(errPipe, result.err);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

ChildResult RunChild(const ChildSetup& setup) { return ChildProcess(setup).Wait(); }

}  // namespace quarlo::hardening
