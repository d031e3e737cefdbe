// Block-buffered text output with every write and the close checked.
#include "frame/TextFileWriter.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/QuarloError.h"

namespace quarlo {

TextFileWriter::TextFileWriter(std::string name) : fileName(std::move(name)), buffer(new char[kBufferBytes]) {
  file = std::fopen(fileName.c_str(), "w");
  if (file == nullptr) Fail("cannot create");
  // The buffer here is the only one: each block goes straight to the file,
  // so a failing write shows at once.
  std::setvbuf(file, nullptr, _IONBF, 0);
  next = buffer.get();
  limit = next + kBufferBytes;
}

TextFileWriter::~TextFileWriter() {
  if (file != nullptr) std::fclose(file);
}

void TextFileWriter::Append(const char* text, size_t count) {
  char* const out = Reserve(count);
  std::memcpy(out, text, count);
  Commit(out + count);
}

void TextFileWriter::Drain() {
  const auto pending = static_cast<size_t>(next - buffer.get());
  if (std::fwrite(buffer.get(), 1, pending, file) != pending) Fail("write failed");
  next = buffer.get();
}

void TextFileWriter::Close() {
  assert(file != nullptr);
  Drain();
  std::FILE* const closing = file;
  file = nullptr;
  if (std::fclose(closing) != 0) Fail("close failed");
}

void TextFileWriter::Fail(const char* what) const {
  throw QuarloError(ErrorKind::kOutputFailed, fileName + ": " + what + ": " + std::strerror(errno));
}

}  // namespace quarlo
