// Bytes-like arguments and quarlo.Error.
#include "BindingSupport.h"

#include <exception>

#include "quarlo/error.h"

namespace quarlo::python {

namespace {

// quarlo.Error with the kind, exit status and message of the error.
void RaiseQuarloError(const Error& e) {
  // Looked up at each raise, so the quarlo module must be importable and expose Error.
  const py::object type = py::module_::import("quarlo").attr("Error");
  const py::object error = type(e.what());
  error.attr("kind") = ErrorKindName(e.Kind());
  error.attr("message") = e.what();
  PyErr_SetObject(type.ptr(), error.ptr());
}

}  // namespace

std::string TypeName(const py::handle& obj) { return py::str(py::type::handle_of(obj).attr("__name__")); }

py::bytes ToBytes(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

ByteView::ByteView(const py::object& obj) {
  if (PyObject_GetBuffer(obj.ptr(), &view, PyBUF_SIMPLE) != 0) {
    // Drops the error Python set, so that the TypeError below replaces it and TypeName runs with
    // no error pending.
    PyErr_Clear();
    throw py::type_error("data must be a contiguous bytes-like object (bytes, bytearray, memoryview), not " +
                         TypeName(obj));
  }
}

// Does not run when the constructor throws, so only a buffer that was obtained is released.
ByteView::~ByteView() { PyBuffer_Release(&view); }

void DefineError(py::module_& m, const char* doc) {
  const py::exception<Error> error(m, "Error");
  error.attr("__doc__") = doc;
  // An exception other than Error leaves this function again, and pybind11 then offers it to the
  // next translator.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const Error& e) {
      RaiseQuarloError(e);
    }
  });
}

}  // namespace quarlo::python
