// An output file written under a temporary name beside its target and moved
// into place only when complete, so a failed run never leaves a partial file
// and never destroys the result of an earlier run.
#pragma once

#include <string>

namespace quarlo {

class CPendingFile final {
 public:
  // Creates ".<target>.XXXXXX" in the target's folder, with the permissions a
  // plain create would give. Throws QuarloError naming the target when the
  // folder does not allow it.
  explicit CPendingFile(const std::string& target);
  // Removes the temporary unless it was committed.
  ~CPendingFile();
  CPendingFile(const CPendingFile&) = delete;
  CPendingFile& operator=(const CPendingFile&) = delete;

  // Where the content is to be written meanwhile.
  const std::string& Path() const { return path; }
  const std::string& Target() const { return target; }

  // Throws QuarloError when the target could not be replaced (it is a
  // directory), so that a run can check every target before moving any.
  void CheckReplaceable() const;
  // Renames the temporary over the target. Throws QuarloError when it cannot.
  void Commit();

  // message with every mention of the temporary replaced by the target, for
  // errors raised while writing the temporary: users know only the target.
  std::string NameTarget(std::string message) const;

 private:
  std::string target;
  std::string path;
  bool committed = false;
};

}  // namespace quarlo
