// The temporaries of a run, for the handler of the signals that end it: a
// fixed table of paths that the handler reads without allocating or locking,
// so that SIGTERM, SIGINT or SIGHUP leave no hidden file behind.
#pragma once

#include <signal.h>

#include <string>

namespace quarlo {

// Adds path to the table; returns its slot, or -1 when the table is full or
// the path too long (the file is then removed only by its owner).
int RegisterTemporary(const std::string& path);
// Takes the slot out of the table (no-op for -1).
void UnregisterTemporary(int slot);

// Installs the handler for SIGTERM, SIGINT and SIGHUP: it removes every
// registered temporary, then ends the process by the same signal. SIGPIPE and
// SIGXFSZ are ignored, so that a write to a closed pipe or past the file
// size limit fails (EPIPE, EFBIG) and is reported like any write error.
void InstallRunSignals();

// Holds the handled signals back while it lives: moves that must happen
// together (the outputs of one run) are not cut apart by them.
class CHeldSignals final {
 public:
  CHeldSignals();
  ~CHeldSignals();
  CHeldSignals(const CHeldSignals&) = delete;
  CHeldSignals& operator=(const CHeldSignals&) = delete;

 private:
  sigset_t saved;
};

}  // namespace quarlo
