// Test helper: a fresh temporary folder, removed with its contents afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quarlo::test {

class ScratchFolder final {
 public:
  // Throws std::runtime_error when no folder can be made.
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path; }
  // The path of name inside the folder.
  std::string File(const std::string& name) const { return (path / name).string(); }

  void Write(const std::string& name, std::string_view bytes) const;
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::string Read(const std::string& name) const;
  // True for any kind of entry, a dangling link included.
  bool Exists(const std::string& name) const;

  // Every entry below the folder, by its path relative to the folder, with
  // what it is: a file's content, or "<folder>", "<fifo>", "<device>" (or a
  // socket), "<link to T>".
  // Two snapshots are equal when nothing changed.
  std::map<std::string, std::string> Entries() const;

 private:
  std::filesystem::path path;
};

}  // namespace quarlo::test
