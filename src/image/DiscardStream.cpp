// fopencookie with a write function that drops everything: no file, no
// descriptor, nothing shared between threads.
#include "image/DiscardStream.h"

#include <cstdio>

#include "base/QuarloError.h"

namespace quarlo {
namespace {

ssize_t Discard(void* /*cookie*/, const char* /*data*/, size_t size) { return static_cast<ssize_t>(size); }

}  // namespace

FileHandle OpenDiscardStream() {
  cookie_io_functions_t functions{};
  functions.write = Discard;
  FileHandle stream(fopencookie(nullptr, "w", functions));
  if (!stream) throw QuarloError(ErrorKind::kCannotCode, "cannot make a stream for the coders' progress lines");
  return stream;
}

}  // namespace quarlo
