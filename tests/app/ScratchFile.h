// Test helper: an anonymous temporary FILE* to feed a reader or capture what
// a writer prints.
#pragma once

#include <cstdio>
#include <string>

namespace quarlo::testing_support {

class ScratchFile final {
 public:
  explicit ScratchFile(const std::string& content = "") : file(std::tmpfile()) {
    std::fputs(content.c_str(), file);
    std::rewind(file);
  }
  ~ScratchFile() { std::fclose(file); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  std::FILE* get() const { return file; }

  // Everything written so far.
  std::string Text() const {
    std::fflush(file);
    const long end = std::ftell(file);
    std::string text(static_cast<size_t>(end), '\0');
    std::rewind(file);
    const size_t n = std::fread(text.data(), 1, text.size(), file);
    text.resize(n);
    std::fseek(file, 0, SEEK_END);
    return text;
  }

 private:
  std::FILE* file;
};

}  // namespace quarlo::testing_support
