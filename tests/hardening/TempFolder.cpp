// Temporary folders for the fault tests.
#include "TempFolder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace quarlo::hardening {

namespace fs = std::filesystem;

// Creates one folder below the system's temporary directory, fills and records it, and deletes it.
// The constructor settles the path, the file operations resolve their names against it, and the
// destructor removes the whole tree, passing over errors. Write and Read throw when a file cannot
// be opened, so a failed set-up stops the test.
TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "quarlo-hardening-XXXXXX").string();
  // mkdtemp replaces the X's inside pattern itself, so pattern names the real folder only after
  // this call.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a folder like " + pattern);
  path = pattern;
}

TempFolder::~TempFolder() {
  // A test may have taken the write permission away; give it back first.
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(path, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    // Setting permissions follows links, so links are skipped: the mode of a folder outside this
    // tree must not change. The mode is set before the increment that opens the folder to descend
    // into it.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, ignored);
    }
  }
  fs::permissions(path, fs::perms::owner_all, ignored);
  fs::remove_all(path, ignored);
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + (path / name).string());
}

std::string TempFolder::Read(const std::string& name) const {
  std::ifstream in(path / name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + (path / name).string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempFolder::Exists(const std::string& name) const {
  std::error_code ignored;
  // The link itself is looked at, so a dangling link counts as existing.
  return fs::symlink_status(path / name, ignored).type() != fs::file_type::not_found;
}

std::map<std::string, std::string> TempFolder::Snapshot() const {
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(path); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), path).string();
    // Links are tested first because is_directory and is_fifo look at the target. A FIFO must not
    // reach Read: opening one blocks until a writer comes.
    if (it->is_symlink()) {
      entries[name] = "<link to " + fs::read_symlink(it->path()).string() + ">";
    } else if (it->is_directory()) {
      entries[name] = "<dir>";
    } else if (it->is_fifo()) {
      entries[name] = "<fifo>";
    } else {
      entries[name] = Read(name);
    }
  }
  return entries;
}

}  // namespace quarlo::hardening
