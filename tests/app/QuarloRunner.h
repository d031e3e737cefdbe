// Test helper: runs the built quarlo program in a folder of its own, with
// standard input from a string and both output streams captured.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quarlo::testing_support {

struct ProgramRun {
  int status;  // the exit status, or 128 + signal when killed
  std::string out;
  std::string err;
};

struct ChildSetting {
  bool asUnprivileged = false;  // drop root, so folder permissions bind
  uint64_t addressLimit = 0;    // RLIMIT_AS in bytes; 0 leaves it alone
};

// A fresh temporary folder: Dir() is the program's working folder; the
// captured streams live beside it, outside.
class ProgramFolder final {
 public:
  ProgramFolder();
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  const std::filesystem::path& Dir() const { return dir; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

  // Every entry of the working folder: a file's name with its content, a
  // folder's name with "<folder>".
  std::map<std::string, std::string> Snapshot() const;

  ProgramRun Run(const std::vector<std::string>& args, const std::string& input = "",
                 const ChildSetting& setting = {}) const;

 private:
  std::filesystem::path root;
  std::filesystem::path dir;
};

// W x H little-endian floats of a pseudo-random coefficient image, with
// larger values in the top-left corner where the approximation lies.
std::string CoefficientBytes(int width, int height, uint32_t seed);

// bytes with the float at index (row-major) replaced by value.
std::string WithFloat(std::string bytes, size_t index, float value);

}  // namespace quarlo::testing_support
