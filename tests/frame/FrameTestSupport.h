// Helpers for the frame tests: a scratch folder removed afterwards, whole-file
// reads and writes, and coefficient files built from float values.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quarlo::test {

class ScratchDir final {
 public:
  ScratchDir() {
    // mkdtemp needs the six X characters at the end of the name and overwrites them in place, so
    // it gets a mutable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "quarlo-frame-XXXXXX").string();
    // The process ends if no folder can be made, so a constructed ScratchDir always has one.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~ScratchDir() {
    // With an error code remove_all reports file system errors without throwing; an exception
    // leaving the destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  // A copy would remove the same folder a second time, possibly while the other object still uses
  // it.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string File(const std::string& name) const { return (path / name).string(); }

 private:
  std::filesystem::path path;
};

inline std::string ReadFileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> FloatBytes(const std::vector<float>& values) {
  std::vector<uint8_t> bytes(values.size() * 4);
  // An empty vector may return a null data pointer, which memcpy must not be given.
  if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

inline void WriteFileBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace quarlo::test
