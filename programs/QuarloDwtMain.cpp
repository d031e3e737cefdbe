// quarlo-dwt: turns an image into the encoder's run files (inp.dat and
// param.asc) and a decoded coefficient file back into an image.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "imageio/ImageFile.h"
#include "programs/DwtCommandLine.h"
#include "programs/ProcessSetup.h"
#include "programs/ProgramExit.h"
#include "runfiles/PendingWrite.h"
#include "runfiles/RunParameters.h"
#include "transform/PyramidFile.h"
#include "transform/PyramidTransform.h"
#include "transform/StreamBudget.h"

namespace {

using namespace quarlo;

// Samples are brought to the 8-bit range first, so the shift is always 128.
constexpr float kLevelShift = 128.0f;

// Usage errors exit with 2 and every other kind of failure with 1.
constexpr ExitTable kExits = UsageOrFailureTable("quarlo-dwt", kDwtUsage);

// An existing folder is no error, and missing parent folders are created too.
void CreateFolder(const std::string& dir) {
  try {
    std::filesystem::create_directories(dir);
  } catch (const std::filesystem::filesystem_error& e) {
    // The folder and the system's reason, without the library's decoration.
    throw QuarloError(ErrorKind::kOutputFailed, dir + ": cannot create the folder: " + e.code().message());
  }
}

// Reads, transforms and sizes everything before CreateFolder, so an unreadable image or a refused
// level count leaves no new folder behind.
int RunForward(const DwtForwardOptions& args) {
  GrayImage image = ReadImage(args.image);
  // Taken before the scaling, so that the closing line reports the depth of the image as read.
  const int sourceDepth = image.bitDepth;
  ScaleToByteRange(image);
  const PyramidGeometry g = MakePyramidGeometry(image.width, image.height, args.levels);
  // An explicit file size wins over a rate. bitsPerPixel is dereferenced unchecked, so the options
  // must hold one of the two. The rate counts the image's own pixels, not the padding.
  const int64_t fileBytes =
      args.fileBytes.has_value() ? *args.fileBytes : FileBytesForRate(*args.bitsPerPixel, g.width, g.height);
  const int32_t budget = BudgetForFileBytes(fileBytes, args.kind);
  const std::vector<float> pyramid = ForwardPyramid(image.samples, g, kLevelShift);
  CreateFolder(args.dir);
  const std::filesystem::path dir(args.dir);
  // param.asc gets the padded size; the image's own size is not among these values, which is why
  // RunInverse takes width and height from its options.
  const RunParameters parameters{g.paddedWidth, g.paddedHeight, g.levels, budget};
  // A pair: when either fails, the earlier pair stays as it was.
  WritePendingFiles({{(dir / "inp.dat").string(),
                      [&](std::FILE* file, const std::string& name) { WritePyramidFile(file, name, pyramid); }},
                     {(dir / "param.asc").string(),
                      [&](std::FILE* file, const std::string& name) { WriteRunParameters(file, name, parameters); }}},
                    {args.image});
  std::printf(
      "%dx%d %d-bit image, %d levels, padded to %dx%d (+%d columns, +%d rows, mirrored); "
      "comp.dat at most %lld bytes: budget %d\n",
      g.width, g.height, sourceDepth, g.levels, g.paddedWidth, g.paddedHeight, g.paddedWidth - g.width,
      g.paddedHeight - g.height, static_cast<long long>(fileBytes), budget);
  return kExitSuccess;
}

// Values lie row by row, so with width 512 index 1030 is reported as column 6, row 2. The width
// must be that of the padded grid and not zero.
void CheckFinite(const std::vector<float>& values, const std::string& path, int width) {
  for (size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i])) {
      throw QuarloError(ErrorKind::kBadInput, path + ": coefficient at column " + std::to_string(i % width) + ", row " +
                                                  std::to_string(i / width) + " is not a finite number");
    }
  }
}

// Rebuilds the geometry from the options, which must repeat the forward run's image size and
// levels for the coefficients to fall in their places.
int RunInverse(const DwtInverseOptions& args) {
  const PyramidGeometry g = MakePyramidGeometry(args.width, args.height, args.levels);
  // Both factors are widened before the multiplication, so the count is not computed in int.
  std::vector<float> pyramid =
      ReadPyramidFile(args.coefficients, static_cast<size_t>(g.paddedWidth) * static_cast<size_t>(g.paddedHeight));
  // Must come before the inverse transform, which would spread a NaN or infinity into other
  // samples and lose its position.
  CheckFinite(pyramid, args.coefficients, g.paddedWidth);
  GrayImage image;
  image.width = g.width;
  image.height = g.height;
  image.samples = InversePyramid(std::move(pyramid), g, kLevelShift);
  WritePendingFile(args.out, {args.coefficients},
                   [&](std::FILE* file, const std::string& name) { WriteImage8(file, name, image); });
  // With the image on standard output, the result line goes beside the
  // messages.
  std::fprintf(args.out == "-" ? stderr : stdout, "%dx%d image from %dx%d coefficients, %d levels\n", g.width, g.height,
               g.paddedWidth, g.paddedHeight, g.levels);
  return kExitSuccess;
}

}  // namespace

// PrepareProcess comes first so that no image or run file can land on descriptors 0 to 2.
int main(int argc, char** argv) {
  PrepareProcess();
  const DwtCommandLine line = ParseDwtCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (const std::optional<int> answer = AnswerWithoutRunning(kExits, line, kDwtHelpText, QUARLO_VERSION))
    return *answer;
  return RunAndReport(kExits, [&] {
    // Help, version and usage errors have been answered above, so any action other than kForward
    // runs the inverse; a new action needs its own branch here.
    return line.action == DwtCommandLine::kForward ? RunForward(line.forward) : RunInverse(line.inverse);
  });
}
