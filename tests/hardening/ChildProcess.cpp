// fork and exec of the programs under test.
#include "ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace quarlo::hardening {

namespace {

std::string MakeTempFile(const std::string& content) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quarlo-child-XXXXXX").string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("cannot create a file like " + pattern);
  const bool written = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  close(fd);
  if (!written) throw std::runtime_error("cannot write " + pattern);
  return pattern;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Limit(int resource, unsigned long bytes) {
  const rlimit limit{bytes, bytes};
  if (setrlimit(resource, &limit) != 0) _exit(126);
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void Exec(const ChildSpec& spec, const std::string& path, char* const* argv, const std::string& in,
                       const std::string& out, const std::string& err) {
  if (chdir(spec.folder.c_str()) != 0) _exit(125);
  const int fds[3] = {open(in.c_str(), O_RDONLY), open(out.c_str(), O_WRONLY), open(err.c_str(), O_WRONLY)};
  for (int i = 0; i < 3; ++i) {
    if (fds[i] < 0 || dup2(fds[i], i) < 0) _exit(124);
    close(fds[i]);
  }
  if (spec.fileSizeLimit) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    Limit(RLIMIT_FSIZE, *spec.fileSizeLimit);
  }
  if (spec.addressSpaceLimit) Limit(RLIMIT_AS, *spec.addressSpaceLimit);
  if (spec.user && (setgroups(0, nullptr) != 0 || setgid(*spec.user) != 0 || setuid(*spec.user) != 0)) _exit(123);
  execv(path.c_str(), argv);
  _exit(127);
}

}  // namespace

std::string ProgramPath(const std::string& name) {
  return name.find('/') == std::string::npos ? std::string(QUARLO_BIN_DIR) + "/" + name : name;
}

ChildProcess::ChildProcess(const ChildSpec& spec)
    : timeoutSeconds(spec.timeoutSeconds),
      outPath(MakeTempFile("")),
      errPath(MakeTempFile("")),
      inPath(MakeTempFile(spec.input)) {
  const std::string path = ProgramPath(spec.program);
  std::vector<std::string> words{path};
  words.insert(words.end(), spec.args.begin(), spec.args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) Exec(spec, path, argv.data(), inPath, outPath, errPath);
}

ChildProcess::~ChildProcess() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  for (const std::string* p : {&outPath, &errPath, &inPath}) std::remove(p->c_str());
}

void ChildProcess::Kill(int signal) const { kill(pid, signal); }

ChildResult ChildProcess::Wait() {
  ChildResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  pid = -1;
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = ReadWhole(outPath);
  result.err = ReadWhole(errPath);
  return result;
}

ChildResult RunChild(const ChildSpec& spec) { return ChildProcess(spec).Wait(); }

}  // namespace quarlo::hardening
