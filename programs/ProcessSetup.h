// What every program does first, before it opens any file.
#pragma once

namespace quarlo {

// Opens /dev/null on each of descriptors 0, 1 and 2 that the caller left
// closed, so that no file the program opens takes one of them (and receives
// its console lines), and installs the run's signal handling
// (InstallRunSignals).
void PrepareProcess();

}  // namespace quarlo
