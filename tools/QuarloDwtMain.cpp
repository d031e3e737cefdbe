// quarlo-dwt: turns an image into the encoder's run files (inp.dat and
// param.asc) and a decoded coefficient file back into an image.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/QuarloError.h"
#include "imageio/ImageFile.h"
#include "transform/PyramidFile.h"
#include "transform/PyramidTransform.h"
#include "transform/StreamBudget.h"

namespace {

using namespace quarlo;

constexpr const char* kUsage =
    "usage: quarlo-dwt forward IMAGE [-o DIR] [--levels L] [--kind K] (--bpp R | --bytes N)\n"
    "       quarlo-dwt inverse COEFFS --size WxH [--levels L] -o OUT.png|OUT.pgm\n";
constexpr int kDefaultLevels = 5;
// Samples are brought to the 8-bit range first, so the shift is always 128.
constexpr float kLevelShift = 128.0f;

// Not derived from std::exception, so main can tell a bad command line from a failed run and print
// the usage text only for the former.
struct UsageError final {
  std::string message;
};

// The whole text must be the number: "5x", " 5", "+5" and the empty string are refused, and so is
// a value that does not fit T. A minus sign is accepted for signed types, so ranges are left to
// the callers.
template <class T>
T ParseNumber(const std::string& text, const char* what) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) throw UsageError{std::string(what) + " '" + text + "' is not a number"};
  return value;
}

// Walks argv after the command word: options with a value, one positional.
class ArgumentCursor final {
 public:
  // Skips the program name and the command word, so argc must be at least 2; Run gets here only
  // after matching argv[1].
  ArgumentCursor(int argc, char** argv) : args_(argv + 2, argv + argc) {}
  bool Next(std::string& arg) {
    if (index_ >= args_.size()) return false;
    arg = args_[index_++];
    return true;
  }
  // Takes the next word whatever it looks like: in "-o --levels" the value of -o is "--levels".
  // The shared index moves past it, so Next does not return it as an option.
  std::string Value(const std::string& option) {
    if (index_ >= args_.size()) throw UsageError{option + " needs a value"};
    return args_[index_++];
  }

 private:
  std::vector<std::string> args_;
  size_t index_ = 0;
};

// A word starting with '-' that reaches this point matched no option. An empty slot means not
// given yet, so a second positional is an error.
void TakePositional(std::string& slot, const std::string& arg) {
  if (!arg.empty() && arg[0] == '-') throw UsageError{"unknown option " + arg};
  if (!slot.empty()) throw UsageError{"unexpected argument " + arg};
  slot = arg;
}

struct ForwardArgs final {
  std::string image;
  std::string dir = ".";
  int levels = kDefaultLevels;
  // Optional, so that a rate or size given as 0 still counts as given.
  std::optional<double> bitsPerPixel;
  std::optional<int64_t> fileBytes;
  int kind = 1;  // the coder the budget is for
};

// Options may come in any order, before or after the image; when one is repeated, the last value
// stands.
ForwardArgs ParseForward(int argc, char** argv) {
  ForwardArgs args;
  ArgumentCursor cursor(argc, argv);
  for (std::string arg; cursor.Next(arg);) {
    if (arg == "-o") {
      args.dir = cursor.Value(arg);
    } else if (arg == "--levels") {
      args.levels = ParseNumber<int>(cursor.Value(arg), "level count");
    } else if (arg == "--bpp") {
      args.bitsPerPixel = ParseNumber<double>(cursor.Value(arg), "rate");
    } else if (arg == "--bytes") {
      args.fileBytes = ParseNumber<int64_t>(cursor.Value(arg), "byte count");
    } else if (arg == "--kind") {
      const std::string text = cursor.Value(arg);
      args.kind = ParseNumber<int>(text, "coder kind");
      if (args.kind != 0 && args.kind != 1 && args.kind != 6 && args.kind != 7) {
        throw UsageError{"coder kind '" + text + "' is not one of 0, 1, 6, 7"};
      }
    } else {
      TakePositional(args.image, arg);
    }
  }
  if (args.image.empty()) throw UsageError{"forward needs an IMAGE"};
  // The two flags are equal both when neither option was given and when both were.
  if (args.bitsPerPixel.has_value() == args.fileBytes.has_value()) {
    throw UsageError{"forward needs exactly one of --bpp and --bytes"};
  }
  return args;
}

// The padded sizes are written, since the coefficients cover the padded image.
void WriteParamFile(const std::string& path, const PyramidGeometry& g, int32_t budget) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) throw QuarloError(path + ": cannot create the parameter file");
  const bool written =
      std::fprintf(file, "%d %d %d %d\n", g.paddedWidth, g.paddedHeight, g.levels, budget) > 0;
  // Buffered output may fail only at the close, so its result counts too. fclose comes first in
  // the condition so that the file is closed even when fprintf failed.
  if (std::fclose(file) != 0 || !written) throw QuarloError(path + ": cannot write the parameter file");
}

int RunForward(const ForwardArgs& args) {
  GrayImage image = ReadImage(args.image);
  // Kept before the scaling so that the report below gives the depth of the file as read.
  const int sourceDepth = image.bitDepth;
  ScaleToByteRange(image);
  const PyramidGeometry g = MakePyramidGeometry(image.width, image.height, args.levels);
  // A rate is turned into bytes over the image's own pixels; the padding earns no extra budget.
  const int64_t fileBytes = args.fileBytes.has_value()
                                ? *args.fileBytes
                                : FileBytesForRate(*args.bitsPerPixel, g.width, g.height);
  const int32_t budget = BudgetForFileBytes(fileBytes, args.kind);
  const std::vector<float> pyramid = ForwardPyramid(image.samples, g, kLevelShift);
  // Done only after reading, geometry and transform have succeeded, so bad input leaves no new
  // directory behind. An existing directory is fine.
  std::filesystem::create_directories(args.dir);
  const std::filesystem::path dir(args.dir);
  WritePyramidFile((dir / "inp.dat").string(), pyramid);
  WriteParamFile((dir / "param.asc").string(), g, budget);
  std::printf(
      "%dx%d %d-bit image, %d levels, padded to %dx%d (+%d columns, +%d rows, mirrored); "
      "comp.dat at most %lld bytes: budget %d\n",
      g.width, g.height, sourceDepth, g.levels, g.paddedWidth, g.paddedHeight,
      g.paddedWidth - g.width, g.paddedHeight - g.height, static_cast<long long>(fileBytes),
      budget);
  return 0;
}

// The size and the level count come from the command line, not from the coefficient file, so they
// have to repeat those of the forward run. The size is that of the image before padding.
struct InverseArgs final {
  std::string coefficients;
  std::string out;
  std::optional<int> width;  // set by --size
  std::optional<int> height;
  int levels = kDefaultLevels;
};

// Splits at the first 'x': "640x480" gives 640 and 480, while "640x480x2" fails because "480x2" is
// not a number. Only negative sides are refused here; a zero goes on to MakePyramidGeometry.
void ParseSize(const std::string& text, InverseArgs& args) {
  const size_t x = text.find('x');
  if (x == std::string::npos) throw UsageError{"size '" + text + "' is not WxH"};
  args.width = ParseNumber<int>(text.substr(0, x), "width");
  args.height = ParseNumber<int>(text.substr(x + 1), "height");
  if (*args.width < 0 || *args.height < 0) throw UsageError{"size '" + text + "' has a negative side"};
}

InverseArgs ParseInverse(int argc, char** argv) {
  InverseArgs args;
  ArgumentCursor cursor(argc, argv);
  for (std::string arg; cursor.Next(arg);) {
    if (arg == "-o") {
      args.out = cursor.Value(arg);
    } else if (arg == "--levels") {
      args.levels = ParseNumber<int>(cursor.Value(arg), "level count");
    } else if (arg == "--size") {
      ParseSize(cursor.Value(arg), args);
    } else {
      TakePositional(args.coefficients, arg);
    }
  }
  if (args.coefficients.empty()) throw UsageError{"inverse needs a coefficient file"};
  // Testing the width is enough, as ParseSize either sets both sides or throws.
  if (!args.width) throw UsageError{"inverse needs --size WxH"};
  if (args.out.empty()) throw UsageError{"inverse needs -o OUT.png or OUT.pgm"};
  return args;
}

// Stops at the first bad value and names its place in the padded layout: with width 640, index
// 1300 is column 20, row 2.
void CheckFinite(const std::vector<float>& values, const std::string& path, int width) {
  for (size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i])) {
      throw QuarloError(path + ": coefficient at column " + std::to_string(i % width) + ", row " +
                        std::to_string(i / width) + " is not a finite number");
    }
  }
}

int RunInverse(const InverseArgs& args) {
  const PyramidGeometry g = MakePyramidGeometry(*args.width, *args.height, args.levels);
  // Both sides are widened before the multiplication, so the product is not formed in int.
  std::vector<float> pyramid = ReadPyramidFile(
      args.coefficients, static_cast<size_t>(g.paddedWidth) * static_cast<size_t>(g.paddedHeight));
  // Has to come before the inverse transform, which takes the vector over and would mix a bad
  // coefficient into other samples.
  CheckFinite(pyramid, args.coefficients, g.paddedWidth);
  GrayImage image;
  image.width = g.width;
  image.height = g.height;
  image.samples = InversePyramid(std::move(pyramid), g, kLevelShift);
  WriteImage8(args.out, image);
  std::printf("%dx%d image from %dx%d coefficients, %d levels\n", g.width, g.height,
              g.paddedWidth, g.paddedHeight, g.levels);
  return 0;
}

// Help that was asked for goes to stdout with status 0. A missing command becomes the empty string
// and ends in the usage error below.
int Run(int argc, char** argv) {
  const std::string command = argc >= 2 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "forward") return RunForward(ParseForward(argc, argv));
  if (command == "inverse") return RunInverse(ParseInverse(argc, argv));
  throw UsageError{command.empty() ? "no command given" : "unknown command " + command};
}

}  // namespace

// The exit status is 0 on success, 2 for a bad command line and 1 for a failure while running.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "quarlo-dwt: %s\n%s", error.message.c_str(), kUsage);
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quarlo-dwt: %s\n", error.what());
    return 1;
  }
}
