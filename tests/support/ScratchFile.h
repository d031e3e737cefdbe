// Test helper: an anonymous temporary FILE* to feed a reader or to capture
// what a writer prints.
#pragma once

#include <cstdio>
#include <string>

namespace quarlo::test {

class ScratchFile final {
 public:
  // Holds content, read from the start. Throws std::runtime_error when no
  // temporary file can be made.
  explicit ScratchFile(const std::string& content = "");
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  std::FILE* get() const { return file; }

  // Everything in the file; leaves the position at its end.
  std::string Text() const;

 private:
  std::FILE* file;
};

}  // namespace quarlo::test
