// quarlo-image: a gray image to one self-describing file and back, and the
// file trimmed or described; a thin program over include/quarlo/image.h.
// Exit statuses: 0 done, 2 usage error (also a size or kind the library
// refuses), 3 unreadable or invalid input (image, image file, reference),
// 5 output not written, 6 the image cannot be coded, 7 out of memory.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/QuarloError.h"
#include "imageio/ImageDifference.h"
#include "imageio/ImageFile.h"
#include "imageio/IntegerImage.h"
#include "programs/ImageCommandLine.h"
#include "programs/ProcessSetup.h"
#include "programs/ProgramExit.h"
#include "quarlo/image.h"
#include "runfiles/PendingWrite.h"

namespace {

using namespace quarlo;

// Sizes and kinds come from the command line: a value the library refuses is
// a usage error; an image the frame format cannot hold cannot be coded.
constexpr ExitTable kExits{
    .program = "quarlo-image",
    .usageSeparator = "; ",
    .usage = kImageUsageLine,
    .usageError = kExitUsage,
    .badParameters = kExitCannotCode,
    .badInput = kExitBadInput,
    .badAnswer = kExitBadInput,
    .outputFailed = kExitOutputFailed,
    .cannotCode = kExitCannotCode,
    .outOfMemory = kExitOutOfMemory,
};

std::string Named(const std::string& path, const char* stream) { return path == kStandardStream ? stream : path; }

void Say(const std::string& line) { std::fprintf(stderr, "%s: %s\n", kExits.program, line.c_str()); }

[[noreturn]] void WriteFailed(const std::string& name, const char* what) {
  throw QuarloError(ErrorKind::kOutputFailed, name + ": " + what + ": " + std::strerror(errno));
}

// Standard output for "-"; otherwise a temporary beside the target that
// replaces it only once written in full (through links, a device or FIFO in
// place). An output that is one of the run's inputs is refused.
void WriteOutput(const std::string& target, const std::vector<std::string>& inputs, const FileWriter& write) {
  if (target == kStandardStream) {
    write(stdout, "standard output");
    if (std::fflush(stdout) != 0) WriteFailed("standard output", "cannot be written");
    return;
  }
  std::vector<std::string> files;
  for (const std::string& input : inputs) {
    if (!input.empty() && input != kStandardStream) files.push_back(input);
  }
  WritePendingFile(target, files, write);
}

void WriteBytes(const std::string& target, const std::string& input, const std::vector<uint8_t>& bytes) {
  WriteOutput(target, {input}, [&](std::FILE* file, const std::string& name) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) WriteFailed(name, "cannot be written");
  });
}

// The output's type by its name; a name of no known type is a usage error.
ImageType OutputType(const std::string& path) {
  try {
    return ImageTypeOf(path);
  } catch (const QuarloError& e) {
    throw QuarloError(ErrorKind::kUsage, e.what());
  }
}

double BitsPerPixel(uint64_t bytes, int width, int height) {
  return 8.0 * static_cast<double>(bytes) / (static_cast<double>(width) * height);
}

// "<file>: <bytes> bytes, <bpp> bpp" and the like, for the summary lines.
std::string Formatted(const char* format, auto... values) {
  char line[512];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

// What became of the samples, when not all of them are coded as read.
std::string DroppedNote(const GrayImage& gray) {
  if (gray.hadColour && gray.hadAlpha) return "colour and alpha dropped: coding the luma";
  if (gray.hadColour) return "colour dropped: coding the luma";
  if (gray.hadAlpha) return "alpha dropped: coding the gray samples";
  return "";
}

// The notes go out only once the file is written, so that a failure stays one line.
int Encode(const ImageCommandLine& line) {
  const std::string name = Named(line.input, "standard input");
  const GrayImage gray = ReadImage(line.input);
  const Image image = ToIntegerImage(gray);
  ImageEncodeOptions options;
  options.rate = line.rate;
  options.kind = line.kind.value_or(kDefaultImageKind);
  options.levels = line.levels.value_or(DefaultLevels(image.width, image.height));
  const std::vector<uint8_t> file = EncodeImage(image, options);
  WriteBytes(line.output, line.input, file);
  if (const std::string dropped = DroppedNote(gray); !dropped.empty()) Say(name + ": " + dropped);
  if (!line.levels && *options.levels < 5) {
    Say(Formatted("%s: %d x %d is too small for 5 levels: %d levels", name.c_str(), image.width, image.height,
                  *options.levels));
  }
  Say(Formatted("%s: %d x %d, %d bits, %d levels, kind %d: %zu bytes, %.4f bpp",
                Named(line.output, "standard output").c_str(), image.width, image.height, image.bitDepth,
                *options.levels, options.kind, file.size(), BitsPerPixel(file.size(), image.width, image.height)));
  return kExitSuccess;
}

std::string PsnrAgainst(const std::string& reference, const Image& image) {
  GrayImage decoded{image.width, image.height, image.bitDepth, (1 << image.bitDepth) - 1,
                    std::vector<float>(image.samples.begin(), image.samples.end())};
  const ImageDifference d = CompareImages(ReadImage(reference), std::move(decoded));
  return Formatted(", PSNR %.4f dB against %s", d.psnr, Named(reference, "standard input").c_str());
}

int Decode(const ImageCommandLine& line) {
  const std::string name = Named(line.input, "standard input");
  const ImageType type = OutputType(line.output);
  const std::vector<uint8_t> bytes = ReadWholeFile(line.input, "file");
  const DecodedImage decoded = DecodeImage(bytes, {line.rate, line.force, line.reconstruction}, name);
  if (!decoded.warning.empty()) Say(name + ": " + decoded.warning);
  const Image& image = decoded.image;
  WriteOutput(line.output, {line.input, line.reference}, [&](std::FILE* file, const std::string& target) {
    WriteGrayImage(file, target, type, image.width, image.height, image.bitDepth, image.samples.data());
  });
  const std::string psnr = line.reference.empty() ? "" : PsnrAgainst(line.reference, image);
  Say(Formatted("%s: %d x %d, %d bits, from %llu of %llu bytes, %.4f bpp",
                Named(line.output, "standard output").c_str(), image.width, image.height, image.bitDepth,
                static_cast<unsigned long long>(decoded.fileBytesUsed),
                static_cast<unsigned long long>(decoded.info.fileBytes),
                BitsPerPixel(decoded.fileBytesUsed, image.width, image.height)) +
      psnr);
  return kExitSuccess;
}

int Trim(const ImageCommandLine& line) {
  const std::string name = Named(line.input, "standard input");
  const std::vector<uint8_t> bytes = ReadWholeFile(line.input, "file");
  const ImageInfo info = ReadImageInfo(bytes, name);
  const std::vector<uint8_t> trimmed = TrimImage(bytes, line.rate, name);
  WriteBytes(line.output, line.input, trimmed);
  Say(Formatted("%s: %zu of %llu bytes, %.4f bpp", Named(line.output, "standard output").c_str(), trimmed.size(),
                static_cast<unsigned long long>(info.fileBytes),
                BitsPerPixel(trimmed.size(), info.width, info.height)));
  return kExitSuccess;
}

int Info(const ImageCommandLine& line) {
  const ImageInfo i = ReadImageInfo(ReadWholeFile(line.input, "file"), Named(line.input, "standard input"));
  std::printf("size %d x %d\nbit depth %d\nlevels %d\nkind %d\nbytes %llu (%.4f bpp)\nbudget %u\n", i.width, i.height,
              i.bitDepth, i.levels, i.kind, static_cast<unsigned long long>(i.fileBytes),
              BitsPerPixel(i.fileBytes, i.width, i.height), i.budget);
  std::printf("state %s\n", i.problem.empty() ? "whole" : i.problem.c_str());
  if (i.trimmed) std::printf("trimmed from a longer stream\n");
  return kExitSuccess;
}

int Run(const ImageCommandLine& line) {
  switch (line.verb) {
    case ImageCommandLine::kEncode:
      return Encode(line);
    case ImageCommandLine::kDecode:
      return Decode(line);
    case ImageCommandLine::kTrim:
      return Trim(line);
    case ImageCommandLine::kInfo:
      return Info(line);
  }
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareProcess();
  const ImageCommandLine line = ParseImageCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (const std::optional<int> answer = AnswerWithoutRunning(kExits, line, kImageHelpText, QUARLO_VERSION))
    return *answer;
  return RunAndReport(kExits, [&] { return Run(line); });
}
