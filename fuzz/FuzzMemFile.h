// FILE streams over memory for the fuzz targets: the dialogue's answers come
// from the fuzzer's bytes, and what the coders print is captured to compare
// two runs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "FuzzCheck.h"

namespace quarlo::fuzz {

// Reads the given bytes, NULs included; they must outlive the stream.
class MemoryInput final {
 public:
  explicit MemoryInput(std::span<const uint8_t> bytes)
      : file(fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "r")) {
    if (file == nullptr) Finding("fmemopen failed");
  }
  ~MemoryInput() { std::fclose(file); }
  MemoryInput(const MemoryInput&) = delete;
  MemoryInput& operator=(const MemoryInput&) = delete;

  std::FILE* get() const { return file; }

 private:
  std::FILE* file;
};

// Collects everything written to it.
class MemoryOutput final {
 public:
  MemoryOutput() : file(open_memstream(&buffer, &length)) {
    if (file == nullptr) Finding("open_memstream failed");
  }
  ~MemoryOutput() {
    std::fclose(file);
    std::free(buffer);
  }
  MemoryOutput(const MemoryOutput&) = delete;
  MemoryOutput& operator=(const MemoryOutput&) = delete;

  std::FILE* get() const { return file; }

  std::string Text() {
    std::fflush(file);
    return std::string(buffer, length);
  }

 private:
  char* buffer = nullptr;
  size_t length = 0;
  std::FILE* file;
};

}  // namespace quarlo::fuzz
