// The scratch folder of the tests that read and write files.
#include "support/ScratchFolder.h"

#include <stdlib.h>

#include <stdexcept>

#include "support/FileBytes.h"

namespace quarlo::test {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "quarlo-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder from " + pattern);
  path = pattern;
  // A program run here may drop root; it must still reach and read the folder.
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

ScratchFolder::~ScratchFolder() {
  // A test may have taken away the write permission to provoke a failure.
  std::error_code ignored;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path, ignored);
}

void ScratchFolder::Write(const std::string& name, std::string_view bytes) const { WriteFile(path / name, bytes); }

void ScratchFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  WriteFile(path / name, bytes);
}

std::string ScratchFolder::Read(const std::string& name) const { return ReadFile(path / name); }

std::map<std::string, std::string> ScratchFolder::Entries() const {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(path)) {
    entries[e.path().filename().string()] = e.is_directory() ? "<folder>" : ReadFile(e.path());
  }
  return entries;
}

}  // namespace quarlo::test
