// Exit statuses of the quarlo program, one per kind of failure, so that
// scripts can tell a bad parameter file from a bad coefficient file.
#pragma once

namespace quarlo {

enum ExitStatus : int {
  kExitSuccess = 0,
  kExitUsage = 2,         // unknown option, stray argument, bad --kind value
  kExitBadInput = 3,      // inp.dat missing, short or holding unusable values
  kExitBadAnswer = 4,     // a quality-layer answer unreadable, out of range or missing
  kExitOutputFailed = 5,  // comp.dat or _temp.in.txt cannot be created or written
  kExitCannotCode = 6,    // the chosen coder cannot represent this frame
  kExitOutOfMemory = 7,
  kExitBadParameters = 255,  // param.asc missing, unreadable or invalid (main returns -1)
};

}  // namespace quarlo
