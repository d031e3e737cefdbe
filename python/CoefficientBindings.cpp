// quarlo.encode_coefficients and quarlo.decode_coefficients over
// include/quarlo/coefficients.h, the GIL released while coding.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "BindingSupport.h"
#include "quarlo/coefficients.h"
#include "quarlo/error.h"

namespace quarlo::python {

namespace {

// The defaults shown in this text are only words. The ones that act are set in
// DefineCoefficientCalls, so a changed default has to be changed in both places.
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

const char* const kDecodeCoefficientsDoc =
    R"(decode_coefficients(data, budget=None, nbytes=None, reconstruction="fixed") -> numpy.ndarray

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
mean of a Laplacian fitted per band) or "middle"; another raises
quarlo.Error of kind usage, as an unknown coder kind does.)";

// A 2-D C-contiguous float32 array, refused with the reason otherwise.
py::array CoefficientArray(const py::object& obj) {
  // The tests run from the broadest to the narrowest, so the message names the first thing that
  // does not fit. A list or a float64 array is refused here, whereas a py::array_t<float>
  // parameter would by default convert it into a new array.
  if (!py::isinstance<py::array>(obj)) {
    throw py::type_error("array must be a numpy.ndarray of float32, not " + TypeName(obj));
  }
  if (!py::isinstance<py::array_t<float>>(obj)) {
    throw py::type_error("array must be of dtype float32, not " + std::string(py::str(obj.attr("dtype"))));
  }
  // Another reference to the caller's array, not a copy.
  py::array array = py::reinterpret_borrow<py::array>(obj);
  if (array.ndim() != 2) {
    throw py::value_error("array must have 2 dimensions (height, width), not " + std::to_string(array.ndim()));
  }
  // The dtype test again with c_style added: the dtype is known to fit by now, so a failure means
  // the layout, as with a transposed or strided view. EncodeCoefficientsCall reads the buffer as
  // one run of floats and depends on this.
  if (!py::isinstance<py::array_t<float, py::array::c_style>>(obj)) {
    throw py::value_error("array must be C-contiguous; numpy.ascontiguousarray(array) gives such a copy");
  }
  return array;
}

// Clamps before narrowing: a side of 3000000000 becomes 2147483647, where a bare cast would give
// -1294967296.
int Side(py::ssize_t n) { return static_cast<int>(std::min<py::ssize_t>(n, INT_MAX)); }

py::bytes EncodeCoefficientsCall(const py::object& obj, int levels, int budget, int kind,
                                 const std::optional<std::vector<std::pair<float, float>>>& layers) {
  const py::array array = CoefficientArray(obj);
  CoefficientEncoding e;
  e.height = Side(array.shape(0));
  e.width = Side(array.shape(1));
  e.levels = levels;
  e.budget = budget;
  e.kind = kind;
  // None and an empty list both leave e.layers empty, which EncodeCoefficients takes as one layer
  // of 100 % for kinds 6 and 7.
  if (layers) {
    for (const auto& [coef, bits] : *layers) e.layers.push_back({coef, bits});
  }
  const std::span<const float> values(static_cast<const float*>(array.data()), static_cast<size_t>(array.size()));
  std::vector<uint8_t> stream;
  {
    // The block ends before ToBytes because creating a Python object needs the GIL. The array is
    // declared outside it and keeps its buffer alive meanwhile. If coding throws, unwinding takes
    // the GIL back before pybind11 translates the exception.
    const py::gil_scoped_release release;
    stream = EncodeCoefficients(values, e);
  }
  return ToBytes(stream);
}

// Names match exactly, case included, and are tested whatever the kind of the stream.
Reconstruction ReconstructionRule(const std::string& name) {
  if (name == "fixed") return Reconstruction::kFixed;
  if (name == "adaptive") return Reconstruction::kAdaptive;
  if (name == "middle") return Reconstruction::kMiddle;
  // As quarlo.decode and the programs report it: a setting outside its
  // choices, like an unknown coder kind.
  throw Error(ErrorKind::kUsage, "reconstruction '" + name + "' is not one of fixed, adaptive, middle");
}

py::array_t<float> DecodeCoefficientsCall(const py::object& data, std::optional<int64_t> budget,
                                          std::optional<int64_t> nbytes, const std::string& reconstruction) {
  // Zero is a valid length. A negative one has to stop here, since the cast to uint64_t below
  // would turn -1 into 18446744073709551615.
  if (nbytes && *nbytes < 0) throw py::value_error("nbytes must be 0 or more, not " + std::to_string(*nbytes));
  // Taken before the GIL is released and, being declared outside that block, given up only once it
  // is held again.
  const ByteView bytes(data);
  CoefficientDecoding d;
  d.budget = budget;
  if (nbytes) d.payloadBytes = static_cast<uint64_t>(*nbytes);
  d.reconstruction = ReconstructionRule(reconstruction);
  // On the heap, because the result has to outlive this call as the storage behind the returned
  // array.
  auto decoded = std::make_unique<DecodedCoefficients>();
  {
    const py::gil_scoped_release release;
    *decoded = DecodeCoefficients(bytes.Bytes(), d);
  }
  // The array owns the decoded values: no copy.
  const std::vector<py::ssize_t> shape = {decoded->height, decoded->width};
  // Read before release() empties the unique_ptr. Handing the object over does not move the
  // vector's storage, so the pointer stays good.
  float* values = decoded->values.data();
  // The capsule deletes the whole struct when the last array referring to it is gone.
  const py::capsule owner(decoded.release(), [](void* p) { delete static_cast<DecodedCoefficients*>(p); });
  // Passing owner as the base is what avoids the copy: without a base, pybind11 would copy the
  // values into a new array.
  return py::array_t<float>(shape, values, owner);
}

}  // namespace

void DefineCoefficientCalls(py::module_& m) {
  m.def("encode_coefficients", &EncodeCoefficientsCall, kEncodeCoefficientsDoc, py::arg("array"), py::arg("levels"),
        py::arg("budget"), py::arg("kind") = 1, py::arg("layers") = py::none());
  m.def("decode_coefficients", &DecodeCoefficientsCall, kDecodeCoefficientsDoc, py::arg("data"),
        py::arg("budget") = py::none(), py::arg("nbytes") = py::none(), py::arg("reconstruction") = "fixed");
}

}  // namespace quarlo::python
