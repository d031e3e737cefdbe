// Whole-file reads and writes for the tests.
#include "support/FileBytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quarlo::test {

// Moves whole files between disk and memory in binary mode, so that no line ending is translated.
// The byte-vector forms go through the string forms.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  const std::string bytes = ReadFile(path);
  // The iterators do not convert to uint8_t, so the braces select the range constructor and not a
  // list of two elements.
  return {bytes.begin(), bytes.end()};
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  WriteFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace quarlo::test
