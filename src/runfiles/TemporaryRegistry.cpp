// The table of temporaries and the handler that removes them.
#include "runfiles/TemporaryRegistry.h"

#include <unistd.h>

#include <cstring>

namespace quarlo {

namespace {

constexpr int kSlots = 16;  // a run has a few outputs at a time
constexpr size_t kPathMax = 4096;

struct Slot {
  volatile sig_atomic_t used;
  char path[kPathMax];
};

Slot slots[kSlots];

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kEndingSignals) sigaddset(&set, s);
  return set;
}

// Only async-signal-safe calls. The signal stays blocked while its handler
// runs, so the raise takes effect on return, with the default action.
extern "C" void RemoveTemporariesAndEnd(int signalNumber) {
  for (Slot& slot : slots) {
    if (slot.used != 0) unlink(slot.path);
  }
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

}  // namespace

CHeldSignals::CHeldSignals() {
  const sigset_t set = EndingSignals();
  sigprocmask(SIG_BLOCK, &set, &saved);
}

CHeldSignals::~CHeldSignals() { sigprocmask(SIG_SETMASK, &saved, nullptr); }

int RegisterTemporary(const std::string& path) {
  if (path.size() >= kPathMax) return -1;
  const CHeldSignals held;
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].used != 0) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].used = 1;
    return i;
  }
  return -1;
}

void UnregisterTemporary(int slot) {
  if (slot < 0) return;
  const CHeldSignals held;
  slots[slot].used = 0;
}

void InstallRunSignals() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndEnd;
  action.sa_mask = EndingSignals();
  for (const int s : kEndingSignals) {
    // A signal ignored from the start (nohup) stays ignored.
    struct sigaction previous {};
    if (sigaction(s, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace quarlo
