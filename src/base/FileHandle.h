// An owned C stream that closes itself, for the readers and writers.
#pragma once

#include <cstdio>
#include <memory>

namespace quarlo {

struct FileCloser final {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace quarlo
