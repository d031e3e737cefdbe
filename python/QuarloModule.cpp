// The Python module quarlo: the public API over NumPy arrays and bytes. The
// GIL is released while coding, so threads of one process code in parallel;
// argument errors are TypeError or ValueError, coding errors quarlo.Error.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "quarlo/coefficients.h"
#include "quarlo/error.h"

namespace py = pybind11;

namespace {

const char* const kModuleDoc = R"(Quarlo: embedded bit-plane coding of wavelet coefficients.

    >>> import numpy as np, quarlo
    >>> c = np.fromfile("examples/inp.dat", dtype="<f4").reshape(512, 512)
    >>> stream = quarlo.encode_coefficients(c, levels=5, budget=16364)
    >>> back = quarlo.decode_coefficients(stream)            # float32, 512 x 512
    >>> coarse = quarlo.decode_coefficients(stream, nbytes=4000)

Errors of the data are quarlo.Error, with the .kind of failure that the
programs' exit statuses tell apart; arguments of the wrong type or shape raise TypeError or
ValueError.)";

const char* const kErrorDoc = R"(A failure of coding or decoding.

    >>> try:
    ...     quarlo.decode_coefficients(b"")
    ... except quarlo.Error as e:
    ...     print(e.kind, e.message)
    bad_input stream: ...

kind is one of usage, bad_parameters, bad_input, bad_answer (quality-layer
settings), output_failed, cannot_code, out_of_memory; message is the
one-line message, also str(e).)";

const char* const kEncodeCoefficientsDoc = R"(encode_coefficients(array, levels, budget, kind=1, layers=None) -> bytes

Codes a (height, width) C-contiguous float32 array in the pyramid layout of
inp.dat, with levels decomposition levels, under budget bytes of coefficient
data, and returns the bytes quarlo writes in comp.dat.

    >>> stream = quarlo.encode_coefficients(c, 5, 16364)
    >>> layered = quarlo.encode_coefficients(c, 5, 16364, kind=7, layers=[(50, 40), (50, 60)])

kind: 0 embedded zero-tree, 1 set partitioning, 6 and 7 framelet, 8
context-modelled set partitioning. layers
(kinds 6 and 7): one to eight (coefficient %, bit budget %) pairs, the
answers of the program's dialogue; None is one layer holding everything.)";

const char* const kDecodeCoefficientsDoc = R"(decode_coefficients(data, budget=None, nbytes=None, reconstruction="fixed") -> numpy.ndarray

Decodes the bytes of a comp.dat to a (height, width) float32 array; every
coefficient the stream does not reach is 0.

    >>> back = quarlo.decode_coefficients(stream)                # to where the data end
    >>> back = quarlo.decode_coefficients(stream, budget=16364)  # to where the encoder stopped
    >>> coarse = quarlo.decode_coefficients(stream, nbytes=4000) # the first 4000 payload bytes

budget: the budget the stream was coded with (kind 6 and layered kind 7
need it). nbytes: decode only that many payload bytes, as if the stream had
been cut there. reconstruction (kind 8; the other kinds give back the
middle): where a value goes back within the interval its decisions leave,
"fixed" (0.4 of the way up until refined, then the middle), "adaptive" (the
mean of a Laplacian fitted per band) or "middle".)";

// quarlo.Error with the kind, exit status and message of the error.
void RaiseQuarloError(const quarlo::Error& e) {
  const py::object type = py::module_::import("quarlo").attr("Error");
  const py::object error = type(e.what());
  error.attr("kind") = quarlo::ErrorKindName(e.Kind());
  error.attr("message") = e.what();
  PyErr_SetObject(type.ptr(), error.ptr());
}

std::string TypeName(const py::handle& obj) { return py::str(py::type::handle_of(obj).attr("__name__")); }

// A 2-D C-contiguous float32 array, refused with the reason otherwise.
py::array CoefficientArray(const py::object& obj) {
  if (!py::isinstance<py::array>(obj)) {
    throw py::type_error("array must be a numpy.ndarray of float32, not " + TypeName(obj));
  }
  if (!py::isinstance<py::array_t<float>>(obj)) {
    throw py::type_error("array must be of dtype float32, not " + std::string(py::str(obj.attr("dtype"))));
  }
  py::array array = py::reinterpret_borrow<py::array>(obj);
  if (array.ndim() != 2) {
    throw py::value_error("array must have 2 dimensions (height, width), not " + std::to_string(array.ndim()));
  }
  if (!py::isinstance<py::array_t<float, py::array::c_style>>(obj)) {
    throw py::value_error("array must be C-contiguous; numpy.ascontiguousarray(array) gives such a copy");
  }
  return array;
}

int Side(py::ssize_t n) { return static_cast<int>(std::min<py::ssize_t>(n, INT_MAX)); }

py::bytes EncodeCoefficients(const py::object& obj, int levels, int budget, int kind,
                             const std::optional<std::vector<std::pair<float, float>>>& layers) {
  const py::array array = CoefficientArray(obj);
  quarlo::CoefficientEncoding e;
  e.height = Side(array.shape(0));
  e.width = Side(array.shape(1));
  e.levels = levels;
  e.budget = budget;
  e.kind = kind;
  if (layers) {
    for (const auto& [coef, bits] : *layers) e.layers.push_back({coef, bits});
  }
  const std::span<const float> values(static_cast<const float*>(array.data()), static_cast<size_t>(array.size()));
  std::vector<uint8_t> stream;
  {
    const py::gil_scoped_release release;
    stream = quarlo::EncodeCoefficients(values, e);
  }
  return {reinterpret_cast<const char*>(stream.data()), stream.size()};
}

// A contiguous byte view of a bytes-like object, released with it.
class ByteView final {
 public:
  explicit ByteView(const py::object& obj) {
    if (PyObject_GetBuffer(obj.ptr(), &view, PyBUF_SIMPLE) != 0) {
      PyErr_Clear();
      throw py::type_error("data must be a contiguous bytes-like object (bytes, bytearray, memoryview), not " +
                           TypeName(obj));
    }
  }
  ~ByteView() { PyBuffer_Release(&view); }
  ByteView(const ByteView&) = delete;
  ByteView& operator=(const ByteView&) = delete;

  std::span<const uint8_t> Bytes() const {
    return {static_cast<const uint8_t*>(view.buf), static_cast<size_t>(view.len)};
  }

 private:
  Py_buffer view{};
};

quarlo::Reconstruction ReconstructionRule(const std::string& name) {
  if (name == "fixed") return quarlo::Reconstruction::kFixed;
  if (name == "adaptive") return quarlo::Reconstruction::kAdaptive;
  if (name == "middle") return quarlo::Reconstruction::kMiddle;
  throw py::value_error("reconstruction must be one of 'fixed', 'adaptive', 'middle', not '" + name + "'");
}

py::array_t<float> DecodeCoefficients(const py::object& data, std::optional<int64_t> budget,
                                      std::optional<int64_t> nbytes, const std::string& reconstruction) {
  if (nbytes && *nbytes < 0) throw py::value_error("nbytes must be 0 or more, not " + std::to_string(*nbytes));
  const ByteView bytes(data);
  quarlo::CoefficientDecoding d;
  d.budget = budget;
  if (nbytes) d.payloadBytes = static_cast<uint64_t>(*nbytes);
  d.reconstruction = ReconstructionRule(reconstruction);
  auto decoded = std::make_unique<quarlo::DecodedCoefficients>();
  {
    const py::gil_scoped_release release;
    *decoded = quarlo::DecodeCoefficients(bytes.Bytes(), d);
  }
  // The array owns the decoded values: no copy.
  const std::vector<py::ssize_t> shape = {decoded->height, decoded->width};
  float* values = decoded->values.data();
  const py::capsule owner(decoded.release(),
                          [](void* p) { delete static_cast<quarlo::DecodedCoefficients*>(p); });
  return py::array_t<float>(shape, values, owner);
}

}  // namespace

PYBIND11_MODULE(quarlo, m) {
  m.doc() = kModuleDoc;
  m.attr("__version__") = QUARLO_VERSION;
  const py::exception<quarlo::Error> error(m, "Error");
  error.attr("__doc__") = kErrorDoc;
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const quarlo::Error& e) {
      RaiseQuarloError(e);
    }
  });
  m.def("encode_coefficients", &EncodeCoefficients, kEncodeCoefficientsDoc, py::arg("array"), py::arg("levels"),
        py::arg("budget"), py::arg("kind") = 1, py::arg("layers") = py::none());
  m.def("decode_coefficients", &DecodeCoefficients, kDecodeCoefficientsDoc, py::arg("data"),
        py::arg("budget") = py::none(), py::arg("nbytes") = py::none(), py::arg("reconstruction") = "fixed");
}
