// The Python module quarlo: the public API over NumPy arrays and bytes. The
// GIL is released while coding, so threads of one process code in parallel;
// arguments of the wrong type or shape are TypeError or ValueError, coding
// errors and settings outside their choices quarlo.Error.
#include <pybind11/pybind11.h>

#include "BindingSupport.h"

namespace {

const char* const kModuleDoc = R"(Quarlo: embedded bit-plane coding of gray images and wavelet coefficients.

Images (uint8 or uint16) to the self-describing file of quarlo-image:

    >>> import numpy as np, quarlo
    >>> photo = (np.add.outer(np.arange(64), np.arange(96)) % 256).astype(np.uint8)
    >>> file = quarlo.encode(photo, bpp=1)                  # kind 8, at most 1 bit per pixel
    >>> quarlo.decode(file).shape, quarlo.info(file)["kind"]
    ((64, 96), 8)

PNG and binary PGM files to such arrays and back (colour is read as its luma):

    >>> quarlo.read_image("examples/astronaut.png").shape
    (512, 512)
    >>> quarlo.write_image("coarse.png", quarlo.decode(file, nbytes=300))

Coefficients (float32, the pyramid layout of inp.dat) to the bytes of comp.dat:

    >>> c = np.fromfile("examples/inp.dat", dtype="<f4").reshape(512, 512)
    >>> stream = quarlo.encode_coefficients(c, levels=5, budget=16364)
    >>> back = quarlo.decode_coefficients(stream)            # float32, 512 x 512
    >>> coarse = quarlo.decode_coefficients(stream, nbytes=4000)

Errors of the data are quarlo.Error, with the .kind of failure that the
programs' exit statuses tell apart, and so is a setting outside its choices
(a coder kind, a reconstruction rule: kind usage); arguments of the wrong
type or shape raise TypeError or ValueError.)";

const char* const kErrorDoc = R"(A failure of coding or decoding.

    >>> try:
    ...     quarlo.decode_coefficients(b"")
    ... except quarlo.Error as e:
    ...     print(e.kind, e.message)
    bad_input stream: ...

kind is one of usage, bad_parameters, bad_input, bad_answer (quality-layer
settings), output_failed, cannot_code, out_of_memory; message is the
one-line message, also str(e).)";

}  // namespace

PYBIND11_MODULE(quarlo, m) {
  using namespace quarlo::python;
  m.doc() = kModuleDoc;
  m.attr("__version__") = QUARLO_VERSION;
  DefineError(m, kErrorDoc);
  DefineImageCalls(m);
  DefineCoefficientCalls(m);
}
