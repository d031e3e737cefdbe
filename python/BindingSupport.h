// What the module's bindings share: bytes-like arguments, names of types in
// messages, and quarlo::Error raised as quarlo.Error.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quarlo::python {

namespace py = pybind11;

// The name of obj's type, for messages.
std::string TypeName(const py::handle& obj);

// bytes of a coded stream or file, copied once.
py::bytes ToBytes(const std::vector<uint8_t>& bytes);

// A contiguous byte view of a bytes-like object (bytes, bytearray,
// memoryview, a contiguous uint8 array), held while the view lives: it may
// be read with the GIL released. TypeError for anything else.
class ByteView final {
 public:
  explicit ByteView(const py::object& obj);
  ~ByteView();
  ByteView(const ByteView&) = delete;
  ByteView& operator=(const ByteView&) = delete;

  std::span<const uint8_t> Bytes() const {
    return {static_cast<const uint8_t*>(view.buf), static_cast<size_t>(view.len)};
  }

 private:
  Py_buffer view{};
};

// Adds quarlo.Error to the module (with doc) and turns every quarlo::Error
// leaving a call into it, with .kind and .message.
void DefineError(py::module_& m, const char* doc);

// The calls of include/quarlo/coefficients.h and include/quarlo/image.h.
void DefineCoefficientCalls(py::module_& m);
void DefineImageCalls(py::module_& m);

}  // namespace quarlo::python
