// A file the readers that take a path can be fuzzed through: one per process
// in a private temporary folder, rewritten for every case and removed at exit.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "FuzzCheck.h"

namespace quarlo::fuzz {

class ScratchFile final {
 public:
  explicit ScratchFile(const std::string& name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quarlo-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) Finding("cannot create a scratch folder in " + pattern);
    folder = pattern;
    path = folder + "/" + name;
  }
  ~ScratchFile() {
    std::remove(path.c_str());
    rmdir(folder.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Replaces the content with bytes and returns the path.
  const std::string& Write(std::span<const uint8_t> bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) Finding("cannot create " + path);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) Finding("cannot write " + path);
    return path;
  }

  const std::string& Path() const { return path; }

 private:
  std::string folder;
  std::string path;
};

}  // namespace quarlo::fuzz
