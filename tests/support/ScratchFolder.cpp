// The scratch folder of the tests that read and write files.
#include "support/ScratchFolder.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

#include "support/FileBytes.h"

namespace quarlo::test {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "quarlo-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder from " + pattern);
  path = pattern;
  // A program run here may drop root; it must still reach and read the folder.
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
}

ScratchFolder::~ScratchFolder() {
  // A test may have taken away write permissions to provoke a failure; give
  // them back, the folder's own first so that what is below can be reached.
  std::error_code ignored;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(path, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path, ignored);
}

void ScratchFolder::Write(const std::string& name, std::string_view bytes) const { WriteFile(path / name, bytes); }

void ScratchFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  WriteFile(path / name, bytes);
}

std::string ScratchFolder::Read(const std::string& name) const { return ReadFile(path / name); }

bool ScratchFolder::Exists(const std::string& name) const {
  std::error_code ignored;
  return fs::symlink_status(path / name, ignored).type() != fs::file_type::not_found;
}

std::map<std::string, std::string> ScratchFolder::Entries() const {
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(path); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), path).string();
    if (it->is_symlink()) {
      entries[name] = "<link to " + fs::read_symlink(it->path()).string() + ">";
    } else if (it->is_directory()) {
      entries[name] = "<folder>";
    } else if (it->is_fifo()) {
      entries[name] = "<fifo>";
    } else if (it->is_character_file() || it->is_block_file() || it->is_socket()) {
      entries[name] = "<device>";
    } else {
      entries[name] = ReadFile(it->path());
    }
  }
  return entries;
}

}  // namespace quarlo::test
