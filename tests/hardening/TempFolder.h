// A fresh temporary folder per test, removed with everything in it, and the
// file operations the fault tests set up their cases with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quarlo::hardening {

class TempFolder final {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path; }
  std::filesystem::path operator/(const std::string& name) const { return path / name; }

  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

  // Every entry below the folder with what it is: a file's bytes, or "<dir>",
  // "<fifo>", "<link to T>": two snapshots are equal when nothing changed.
  std::map<std::string, std::string> Snapshot() const;

 private:
  std::filesystem::path path;
};

}  // namespace quarlo::hardening
