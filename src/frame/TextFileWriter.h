// A text output file filled through one large buffer and written in big
// blocks; every failure (create, write, close) is thrown, never swallowed.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

namespace quarlo {

class TextFileWriter final {
 public:
  // Creates or truncates the file; throws QuarloError when it cannot.
  explicit TextFileWriter(std::string fileName);
  // Closes without reporting: only a writer abandoned by an exception gets here open.
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Room for at least `count` more characters; pass the end of what was
  // written to Commit.
  char* Reserve(size_t count) {
    assert(count <= kBufferBytes);
    if (count > static_cast<size_t>(limit - next)) Drain();
    return next;
  }
  void Commit(char* end) { next = end; }
  void Append(const char* text, size_t count);

  // Writes what is buffered and closes; throws QuarloError on failure.
  void Close();

 private:
  static constexpr size_t kBufferBytes = size_t{256} << 10;

  // Writes the buffered text and empties the buffer.
  void Drain();
  [[noreturn]] void Fail(const char* what) const;

  std::string fileName;
  std::FILE* file = nullptr;
  std::unique_ptr<char[]> buffer;
  char* next = nullptr;
  char* limit = nullptr;
};

}  // namespace quarlo
