// The temporary FILE* of the tests for console input and output.
#include "support/ScratchFile.h"

#include <stdexcept>

namespace quarlo::test {

ScratchFile::ScratchFile(const std::string& content) : file(std::tmpfile()) {
  if (file == nullptr) throw std::runtime_error("tmpfile failed");
  std::fputs(content.c_str(), file);
  std::rewind(file);
}

ScratchFile::~ScratchFile() { std::fclose(file); }

std::string ScratchFile::Text() const {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fseek(file, 0, SEEK_END);
  return text;
}

}  // namespace quarlo::test
