// An output file of a run, by the rules every program follows:
//  - "-" is standard output, written as it comes;
//  - an existing target that is not a regular file (a device, a FIFO, a
//    socket) is written in place, never replaced or renamed over;
//  - a symbolic link stays: what it names, followed to the end, is the
//    target;
//  - any other target is written under a temporary name beside it and moved
//    into place only when complete, so a failed run never leaves a partial
//    file and never destroys the result of an earlier run.
// Temporaries are in the table of TemporaryRegistry while they exist, so
// that a fatal signal removes them too.
#pragma once

#include <string>

#include "base/QuarloError.h"

namespace quarlo {

class CPendingFile final {
 public:
  // Creates the temporary, ".<name>.XXXXXX" in the target's folder (the name
  // shortened when that would pass the folder's name limit), with the
  // permissions a plain create would give. Throws QuarloError naming the
  // target when the folder does not allow it or a link cannot be followed.
  explicit CPendingFile(std::string target);
  // Removes the temporary unless it was committed.
  ~CPendingFile();
  CPendingFile(const CPendingFile&) = delete;
  CPendingFile& operator=(const CPendingFile&) = delete;

  // Where the content is to be written: the temporary, or the target itself
  // when it is written in place.
  const std::string& Path() const { return path; }
  const std::string& Target() const { return target; }
  // Standard output, or an existing file that is not a regular one.
  bool InPlace() const { return inPlace; }

  // Throws QuarloError when the target could not be replaced (it is a
  // directory), so that a run can check every target before moving any.
  void CheckReplaceable() const;
  // Throws QuarloError of the kind when the target is the file input names
  // (through any link): writing it would destroy what the run reads.
  void CheckNotInput(const std::string& input, ErrorKind kind) const;
  // Renames the temporary over the target. Throws QuarloError when it cannot.
  void Commit();

  // message with every mention of the temporary replaced by the target, for
  // errors raised while writing the temporary: users know only the target.
  std::string NameTarget(std::string message) const;

 private:
  std::string target;    // as the user named it
  std::string resolved;  // the file it names, links followed
  std::string path;
  bool inPlace = false;
  int slot = -1;  // in the table of temporaries
  bool committed = false;
};

}  // namespace quarlo
