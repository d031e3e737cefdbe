// quarlo.encode, decode, trim and info over include/quarlo/image.h: gray
// uint8 and uint16 arrays to the self-describing image file and back, the
// GIL released while coding; and read_image and write_image over the
// programs' PNG and PGM reader and writers.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BindingSupport.h"
#include "imageio/ImageFile.h"
#include "imageio/IntegerImage.h"
#include "quarlo/image.h"
#include "runfiles/PendingWrite.h"

namespace quarlo::python {

namespace {

// The kind the image calls code with when none is given: context-modelled
// set partitioning, the best of the coders at every rate.
constexpr int kPythonImageKind = 8;

// The kind=8 in this text has to follow kPythonImageKind, which is the value DefineImageCalls
// really uses.
const char* const kEncodeDoc = R"(encode(image, bpp=None, nbytes=None, kind=8, levels=None, bit_depth=None) -> bytes

Transforms and codes a (height, width) C-contiguous uint8 or uint16 gray
image to the self-describing file of quarlo-image.

    >>> photo = np.arange(96 * 64, dtype=np.uint16).reshape(64, 96) % 4096
    >>> file = quarlo.encode(photo, bpp=2)              # at most 2 bits per pixel, all included
    >>> small = quarlo.encode(photo, nbytes=600, kind=1)

bpp or nbytes (at most one) limit the whole file; neither codes every bit
plane. levels: of the wavelet transform (default 5, fewer for small
images). bit_depth: of the samples, default 8 for uint8 and 16 for uint16.)";

const char* const kDecodeDoc =
    R"(decode(data, nbytes=None, bpp=None, force=False, reconstruction="fixed") -> numpy.ndarray

Decodes an image file (whole, or cut short: the prefix it holds) to a
(height, width) array at the original size, uint8 for bit depths up to 8,
uint16 above.

    >>> back = quarlo.decode(file)
    >>> coarse = quarlo.decode(file, nbytes=300)    # as quarlo.trim(file, 300) would decode

A cut file, or decoding that had to stop early, warns (UserWarning) with
the reason. force: decode a damaged file anyway. reconstruction (kind 8):
where a value goes back within the interval its decisions leave, "fixed",
"adaptive" or "middle", as for decode_coefficients; another raises
quarlo.Error of kind usage.)";

const char* const kTrimDoc = R"(trim(data, nbytes) -> bytes

A valid smaller image file cut from data without decoding; decoding it
equals decoding data with the same nbytes.

    >>> smaller = quarlo.trim(file, 300)
    >>> len(smaller) <= 300
    True)";

// The keys listed here have to follow the entries Info fills in, and the three states the words
// StateName returns.
const char* const kInfoDoc = R"(info(data) -> dict

The header of an image file and its state.

    >>> quarlo.info(file)["width"], quarlo.info(file)["state"]
    (96, 'whole')

Keys: width, height, bit_depth, levels, kind, level_shift, budget,
file_bytes, whole_bytes, stream_bytes, trimmed, state ('whole', 'cut' or
'damaged') and problem (empty when whole).)";

const char* const kReadImageDoc = R"(read_image(path) -> numpy.ndarray

Reads a PNG or binary PGM file (told apart by its first bytes) to a
(height, width) gray array, uint8 for bit depths up to 8, uint16 above, as
quarlo-image reads what it encodes: colour becomes its luma (BT.601
weights) rounded to the nearest integer, alpha is dropped.

    >>> photo = quarlo.read_image("examples/astronaut.png")
    >>> photo.dtype, photo.shape
    (dtype('uint8'), (512, 512))

path: a str or path-like object. A file that is missing, unreadable,
neither format or broken raises quarlo.Error naming the file and the reason.)";

const char* const kWriteImageDoc = R"(write_image(path, image)

Writes a (height, width) C-contiguous uint8 or uint16 gray array as an 8-
or 16-bit gray PNG (path ending in .png) or binary PGM (.pgm, maxval 255 or
65535), the extension's case ignored. The file appears only once written in
full.

    >>> quarlo.write_image("coarse.png", quarlo.decode(file, nbytes=300))

path: a str or path-like object. Another extension, or a file that cannot
be created or written, raises quarlo.Error naming the file and the reason.)";

// Shared by Encode, Decode and Trim, so that the limits are checked alike. With neither argument
// given it returns a default-constructed ImageRate.
ImageRate Rate(std::optional<double> bpp, std::optional<int64_t> nbytes) {
  // The optionals are tested for presence, not value: bpp=0 together with nbytes=0 is refused too.
  if (bpp && nbytes) throw py::value_error("give at most one of bpp and nbytes");
  if (nbytes && *nbytes < 0) throw py::value_error("nbytes must be 0 or more, not " + std::to_string(*nbytes));
  if (nbytes) return ImageRate::Bytes(static_cast<uint64_t>(*nbytes));
  if (bpp) return ImageRate::Bpp(*bpp);
  return {};
}

// A 2-D C-contiguous uint8 or uint16 array, refused with the reason otherwise.
py::array GrayArray(const py::object& obj) {
  // Nothing is converted: a list, or an int16 or float array, is refused with its type named. An
  // empty array, such as one of shape (0, 96), passes all the tests.
  if (!py::isinstance<py::array>(obj)) {
    throw py::type_error("image must be a numpy.ndarray of uint8 or uint16, not " + TypeName(obj));
  }
  // These checks compare the dtype alone; the layout is tested last, once for both types.
  if (!py::isinstance<py::array_t<uint8_t>>(obj) && !py::isinstance<py::array_t<uint16_t>>(obj)) {
    throw py::type_error("image must be of dtype uint8 or uint16, not " + std::string(py::str(obj.attr("dtype"))));
  }
  py::array array = py::reinterpret_borrow<py::array>(obj);
  if (array.ndim() != 2) {
    throw py::value_error("image must have 2 dimensions (height, width), not " + std::to_string(array.ndim()));
  }
  // CopySamples walks the buffer from its first element without looking at strides, so a
  // transposed or sliced view would give it the wrong samples.
  if (!(array.flags() & py::array::c_style)) {
    throw py::value_error("image must be C-contiguous; numpy.ascontiguousarray(image) gives such a copy");
  }
  return array;
}

// T has to be the array's real element type, since the buffer is reinterpreted without a check.
// array.size() counts elements, not bytes, and assign widens uint8 values to uint16 unchanged.
template <class T>
void CopySamples(const py::array& array, std::vector<uint16_t>& samples) {
  const T* first = static_cast<const T*>(array.data());
  samples.assign(first, first + array.size());
}

// The array (uint16 when wide, else uint8) as an image of bitDepth bits. It
// reads only the array's buffer, so it may run with the GIL released.
Image ArrayImage(const py::array& array, bool wide, int bitDepth) {
  Image image;
  // Clamped before the cast so that a side beyond the range of int does not turn negative:
  // 3000000000 becomes 2147483647.
  image.height = static_cast<int>(std::min<py::ssize_t>(array.shape(0), INT32_MAX));
  image.width = static_cast<int>(std::min<py::ssize_t>(array.shape(1), INT32_MAX));
  image.bitDepth = bitDepth;
  if (wide) {
    CopySamples<uint16_t>(array, image.samples);
  } else {
    CopySamples<uint8_t>(array, image.samples);
  }
  return image;
}

py::bytes Encode(const py::object& obj, std::optional<double> bpp, std::optional<int64_t> nbytes, int kind,
                 std::optional<int> levels, std::optional<int> bitDepth) {
  const py::array array = GrayArray(obj);
  // GrayArray lets through only elements of one or two bytes, so the item size alone tells uint16
  // from uint8.
  const bool wide = array.itemsize() == 2;
  // A given bit_depth wins over the one the dtype implies: a uint16 array with bit_depth=12 is
  // coded as 12-bit, without it as 16-bit. The samples are not rescaled.
  const int depth = bitDepth.value_or(wide ? 16 : 8);
  ImageEncodeOptions options;
  // Rate may throw a Python-side error, so it runs while the GIL is still held.
  options.rate = Rate(bpp, nbytes);
  options.kind = kind;
  options.levels = levels;
  std::vector<uint8_t> file;
  {
    const py::gil_scoped_release release;
    // Copying the samples out of the array happens here as well, so that a large image does not
    // hold up other Python threads.
    file = EncodeImage(ArrayImage(array, wide, depth), options);
  }
  return ToBytes(file);
}

// Needs the GIL, as it allocates a NumPy array. image.samples must hold height * width values in
// row order, because the copy runs to the end of samples whatever the array's size. With T =
// uint8_t each value must also fit in 8 bits: 300 would be stored as 44.
template <class T>
py::array_t<T> SampleArray(const Image& image) {
  py::array_t<T> out({image.height, image.width});
  std::copy(image.samples.begin(), image.samples.end(), out.mutable_data());
  return out;
}

// uint8 for bit depths up to 8, uint16 above.
py::array ImageArray(const Image& image) {
  // The dtype follows the bit depth, not the array that was once encoded: a uint16 array coded
  // with bit_depth=8 comes back as uint8.
  if (image.bitDepth <= 8) return SampleArray<uint8_t>(image);
  return SampleArray<uint16_t>(image);
}

py::array Decode(const py::object& data, std::optional<int64_t> nbytes, std::optional<double> bpp, bool force,
                 const std::string& reconstruction) {
  ImageDecodeOptions options;
  // Rate takes bpp first although this function takes nbytes first. The two optionals convert into
  // each other implicitly, so swapping them would still compile.
  options.rate = Rate(bpp, nbytes);
  options.force = force;
  // The name goes on as text, unlike in DecodeCoefficientsCall, which turns it into an enumerator
  // itself.
  options.reconstruction = reconstruction;
  const ByteView bytes(data);
  // Declared outside the block so that the warning and the samples can be turned into Python
  // objects after the GIL is back.
  DecodedImage decoded;
  {
    const py::gil_scoped_release release;
    decoded = DecodeImage(bytes.Bytes(), options);
  }
  // Runs Python code and so waits for the GIL. If the caller's warning filter turns UserWarning
  // into an error, warn raises, the exception leaves this call and no array is returned.
  if (!decoded.warning.empty()) {
    py::module_::import("warnings")
        .attr("warn")(decoded.warning, py::module_::import("builtins").attr("UserWarning"), 2);
  }
  return ImageArray(decoded.image);
}

// nbytes is a plain integer because a trim without a length has no meaning. Passing it through
// Rate gives it the same refusal of negative values as the other calls.
py::bytes Trim(const py::object& data, int64_t nbytes) {
  const ImageRate rate = Rate(std::nullopt, nbytes);
  const ByteView bytes(data);
  std::vector<uint8_t> trimmed;
  {
    const py::gil_scoped_release release;
    trimmed = TrimImage(bytes.Bytes(), rate);
  }
  return ToBytes(trimmed);
}

// The switch has no default, so a compiler that checks enum switches can point out a new state
// that lacks a name here. The return after it serves kWhole.
const char* StateName(ImageInfo::State state) {
  switch (state) {
    case ImageInfo::State::kCut:
      return "cut";
    case ImageInfo::State::kDamaged:
      return "damaged";
    case ImageInfo::State::kWhole:
      break;
  }
  return "whole";
}

// Keeps the GIL throughout, unlike the coding calls, and starts the dict only after ReadImageInfo
// has returned.
py::dict Info(const py::object& data) {
  const ByteView bytes(data);
  const ImageInfo i = ReadImageInfo(bytes.Bytes());
  py::dict d;
  d["width"] = i.width;
  d["height"] = i.height;
  d["bit_depth"] = i.bitDepth;
  d["levels"] = i.levels;
  d["kind"] = i.kind;
  d["level_shift"] = i.levelShift;
  d["budget"] = i.budget;
  d["file_bytes"] = i.fileBytes;
  d["whole_bytes"] = i.wholeBytes;
  d["stream_bytes"] = i.streamBytes;
  d["trimmed"] = i.trimmed;
  d["state"] = StateName(i.state);
  d["problem"] = i.problem;
  return d;
}

// pybind11 has already turned the str or path-like argument into a C++ path, so no Python object
// is touched while the GIL is released.
py::array ReadImageCall(const std::filesystem::path& path) {
  Image image;
  {
    const py::gil_scoped_release release;
    // Both the reading and the conversion to integer samples run without the GIL; ImageArray then
    // picks the dtype from the resulting bit depth.
    image = ToIntegerImage(ReadImage(path));
  }
  return ImageArray(image);
}

void WriteImageCall(const std::filesystem::path& path, const py::object& obj) {
  const py::array array = GrayArray(obj);
  // The type is settled from the path before any file is opened for writing.
  const ImageType type = ImageTypeOf(path);
  const bool wide = array.itemsize() == 2;
  // Declared after array, so it is destroyed first: the GIL is held again when the reference to
  // the array is dropped.
  const py::gil_scoped_release release;
  // The depth comes from the dtype alone. A 12-bit image decoded to uint16 is therefore written as
  // 16-bit with its values unscaled, so 4095 stays 4095 out of 65535.
  const Image image = ArrayImage(array, wide, wide ? 16 : 8);
  WritePendingFile(path, {}, [&](std::FILE* file, const std::string& name) {
    WriteGrayImage(file, name, type, image.width, image.height, image.bitDepth, image.samples.data());
  });
}

}  // namespace

// py::arg names bind to the C++ parameters by position, so their order here must match each
// function's signature.
void DefineImageCalls(py::module_& m) {
  m.def("encode", &Encode, kEncodeDoc, py::arg("image"), py::arg("bpp") = py::none(), py::arg("nbytes") = py::none(),
        py::arg("kind") = kPythonImageKind, py::arg("levels") = py::none(), py::arg("bit_depth") = py::none());
  // nbytes comes before bpp here, the reverse of encode, which matters to callers who pass them by
  // position.
  m.def("decode", &Decode, kDecodeDoc, py::arg("data"), py::arg("nbytes") = py::none(), py::arg("bpp") = py::none(),
        py::arg("force") = false, py::arg("reconstruction") = "fixed");
  // Without a default, nbytes is mandatory.
  m.def("trim", &Trim, kTrimDoc, py::arg("data"), py::arg("nbytes"));
  m.def("info", &Info, kInfoDoc, py::arg("data"));
  m.def("read_image", &ReadImageCall, kReadImageDoc, py::arg("path"));
  m.def("write_image", &WriteImageCall, kWriteImageDoc, py::arg("path"), py::arg("image"));
}

}  // namespace quarlo::python
