// quarlo-image: a gray image to one self-describing file and back, and the
// file trimmed or described; a thin program over include/quarlo/image.h.
// Exit statuses: 0 done, 2 usage error, 3 unreadable or invalid input (image,
// image file, reference), 5 output not written, 6 the image cannot be coded
// as asked, 7 out of memory.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "ImageCommandLine.h"
#include "app/CPendingFile.h"
#include "imageio/ImageDifference.h"
#include "imageio/ImageFile.h"
#include "quarlo/image.h"

namespace {

using namespace quarlo;

// Unscoped with an int base, so a value passes straight into Guarded as a status and out of main
// as the exit status.
enum ImageExit : int {
  kSuccess = 0,
  kUsage = 2,
  kBadInput = 3,
  kOutputFailed = 5,
  kCannotCode = 6,
  kOutOfMemory = 7,
};

// A failed step, with the exit status it maps to.
struct StepFailure {
  // Travels from Guarded through the verb's function to Run, which prints the message and returns
  // the status.
  int status;
  std::string message;
};

// Runs one step and gives back its result, or turns its QuarloError into a StepFailure with the
// caller's status. Only QuarloError is translated: std::bad_alloc passes through untouched and
// reaches main, which answers 7. The return type follows the step, so steps that return nothing
// work as well.
template <class Step>
auto Guarded(int status, Step&& step) -> decltype(step()) {
  try {
    return step();
  } catch (const QuarloError& e) {
    throw StepFailure{status, e.what()};
  }
}

std::string Named(const std::string& path, const char* stream) { return path == kStandardStream ? stream : path; }

// Messages go to standard error because standard output may be carrying the image or the coded
// file.
void Say(const std::string& line) { std::fprintf(stderr, "quarlo-image: %s\n", line.c_str()); }

using Writer = std::function<void(std::FILE*, const std::string&)>;

// Standard output for "-"; otherwise a temporary beside the target that
// replaces it only once written in full.
void WriteOutput(const std::string& target, const Writer& write) {
  // A stream has no target to replace, so bytes already sent stay sent when a later write fails.
  if (target == kStandardStream) {
    write(stdout, "standard output");
    if (std::fflush(stdout) != 0) throw QuarloError(std::string("standard output: cannot be written: ") + std::strerror(errno));
    return;
  }
  CPendingFile pending(target);
  pending.CheckReplaceable();
  std::FILE* file = std::fopen(pending.Path().c_str(), "wb");
  if (file == nullptr) throw QuarloError(target + ": cannot be created: " + std::strerror(errno));
  try {
    write(file, target);
  } catch (...) {
    // A bare FILE* is not closed by unwinding, so it is closed here before the error goes on.
    // Commit is not reached on this path.
    std::fclose(file);
    throw;
  }
  // Writes are buffered, so a full disk may show only at the flush or the close. Both must succeed
  // before Commit lets the new file take the target's place.
  if (std::fflush(file) != 0 || std::fclose(file) != 0) {
    throw QuarloError(target + ": cannot be written: " + std::strerror(errno));
  }
  pending.Commit();
}

void WriteBytes(const std::string& target, const std::vector<uint8_t>& bytes) {
  WriteOutput(target, [&](std::FILE* file, const std::string& name) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
      throw QuarloError(name + ": cannot be written: " + std::strerror(errno));
    }
  });
}

double BitsPerPixel(uint64_t bytes, int width, int height) {
  // The width becomes a double before the multiplication, so a large width times height cannot
  // overflow int. For example, 32768 bytes for 512 x 512 give 262144 / 262144 = 1 bit per pixel.
  return 8.0 * static_cast<double>(bytes) / (static_cast<double>(width) * height);
}

// The samples as integers of the image's depth: luma rounded to the nearest.
Image ToImage(const GrayImage& gray) {
  Image image{gray.width, gray.height, gray.bitDepth, std::vector<uint16_t>(gray.samples.size())};
  for (size_t i = 0; i < gray.samples.size(); ++i) {
    // Clamping comes first, so that a sample outside the range cannot wrap in the cast to 16 bits.
    // With maxValue 255, 100.5 becomes 101, 255.3 becomes 255 and -0.2 becomes 0.
    image.samples[i] = static_cast<uint16_t>(std::lround(std::clamp(gray.samples[i], 0.0f, float(gray.maxValue))));
  }
  return image;
}

void SayWhatWasDropped(const GrayImage& gray, const std::string& name) {
  if (gray.hadColour && gray.hadAlpha) Say(name + ": colour and alpha dropped: coding the luma");
  else if (gray.hadColour) Say(name + ": colour dropped: coding the luma");
  else if (gray.hadAlpha) Say(name + ": alpha dropped: coding the gray samples");
}

int Encode(const ImageCommandLine& line) {
  const std::string name = Named(line.input, "standard input");
  const GrayImage gray = Guarded(kBadInput, [&] { return ReadImage(line.input); });
  SayWhatWasDropped(gray, name);
  const Image image = ToImage(gray);
  ImageEncodeOptions options;
  options.rate = line.rate;
  options.kind = line.kind.value_or(kDefaultImageKind);
  options.levels = line.levels.value_or(DefaultLevels(image.width, image.height));
  // Said only when the level count was chosen here: a count given on the command line is passed on
  // without remark.
  if (!line.levels && *options.levels < 5) {
    Say(name + ": " + std::to_string(image.width) + " x " + std::to_string(image.height) + " is too small for 5 levels: " +
        std::to_string(*options.levels) + " levels");
  }
  // The image has been read by now, so a refusal concerns coding it with these options and gets
  // status 6, not 3.
  const std::vector<uint8_t> file = Guarded(kCannotCode, [&] { return EncodeImage(image, options); });
  Guarded(kOutputFailed, [&] { WriteBytes(line.output, file); });
  char summary[256];
  // snprintf stops at the buffer's size, so a very long output path cuts off the end of the
  // summary and does not overrun it.
  std::snprintf(summary, sizeof summary, "%s: %d x %d, %d bits, %d levels, kind %d: %zu bytes, %.4f bpp",
                Named(line.output, "standard output").c_str(), image.width, image.height, image.bitDepth,
                *options.levels, options.kind, file.size(), BitsPerPixel(file.size(), image.width, image.height));
  Say(summary);
  return kSuccess;
}

std::string PsnrAgainst(const std::string& reference, const Image& image) {
  // CompareImages works on GrayImage, so the integer samples are copied into floats, with the peak
  // taken from the depth: 10 bits give 1023.
  GrayImage decoded{image.width, image.height, image.bitDepth, (1 << image.bitDepth) - 1,
                    std::vector<float>(image.samples.begin(), image.samples.end())};
  const ImageDifference d =
      Guarded(kBadInput, [&] { return CompareImages(ReadImage(reference), std::move(decoded)); });
  char text[128];
  std::snprintf(text, sizeof text, ", PSNR %.4f dB against %s", d.psnr, Named(reference, "standard input").c_str());
  return text;
}

int Decode(const ImageCommandLine& line) {
  const std::string name = Named(line.input, "standard input");
  // Settled before any input is read, so an output name without a usable image type ends as a
  // usage error with nothing written.
  const ImageType type = Guarded(kUsage, [&] { return ImageTypeOf(line.output); });
  const std::vector<uint8_t> bytes = Guarded(kBadInput, [&] { return ReadWholeFile(line.input, "file"); });
  const DecodedImage decoded =
      Guarded(kBadInput, [&] { return DecodeImage(bytes, {line.rate, line.force}, name); });
  if (!decoded.warning.empty()) Say(name + ": " + decoded.warning);
  const Image& image = decoded.image;
  Guarded(kOutputFailed, [&] {
    WriteOutput(line.output, [&](std::FILE* file, const std::string& target) {
      WriteGrayImage(file, target, type, image.width, image.height, image.bitDepth, image.samples.data());
    });
  });
  // The comparison runs after the output is in place, so an unreadable reference ends with status
  // 3 although the decoded image has been written.
  const std::string psnr = line.reference.empty() ? "" : PsnrAgainst(line.reference, image);
  char summary[256];
  // The rate counts the bytes used, not the whole file: 8192 of 32768 bytes for 512 x 512 show as
  // 0.2500 bpp.
  std::snprintf(summary, sizeof summary, "%s: %d x %d, %d bits, from %llu of %llu bytes, %.4f bpp",
                Named(line.output, "standard output").c_str(), image.width, image.height, image.bitDepth,
                static_cast<unsigned long long>(decoded.fileBytesUsed),
                static_cast<unsigned long long>(decoded.info.fileBytes),
                BitsPerPixel(decoded.fileBytesUsed, image.width, image.height));
  Say(summary + psnr);
  return kSuccess;
}

int Trim(const ImageCommandLine& line) {
  const std::string name = Named(line.input, "standard input");
  const std::vector<uint8_t> bytes = Guarded(kBadInput, [&] { return ReadWholeFile(line.input, "file"); });
  // Read from the untrimmed bytes, because the summary needs their total and the image's size,
  // while its rate comes from the trimmed length.
  const ImageInfo info = Guarded(kBadInput, [&] { return ReadImageInfo(bytes, name); });
  const std::vector<uint8_t> trimmed = Guarded(kBadInput, [&] { return TrimImage(bytes, line.rate, name); });
  Guarded(kOutputFailed, [&] { WriteBytes(line.output, trimmed); });
  char summary[256];
  std::snprintf(summary, sizeof summary, "%s: %zu of %llu bytes, %.4f bpp", Named(line.output, "standard output").c_str(),
                trimmed.size(), static_cast<unsigned long long>(info.fileBytes),
                BitsPerPixel(trimmed.size(), info.width, info.height));
  Say(summary);
  return kSuccess;
}

// The description is this verb's result, so it goes to standard output. A problem that
// ReadImageInfo reports in its result, without throwing, still ends with status 0: callers must
// look at the state line.
int Info(const ImageCommandLine& line) {
  const std::string name = Named(line.input, "standard input");
  const std::vector<uint8_t> bytes = Guarded(kBadInput, [&] { return ReadWholeFile(line.input, "file"); });
  const ImageInfo i = Guarded(kBadInput, [&] { return ReadImageInfo(bytes, name); });
  std::printf("size %d x %d\nbit depth %d\nlevels %d\nkind %d\nbytes %llu (%.4f bpp)\nbudget %u\n", i.width, i.height,
              i.bitDepth, i.levels, i.kind, static_cast<unsigned long long>(i.fileBytes),
              BitsPerPixel(i.fileBytes, i.width, i.height), i.budget);
  std::printf("state %s\n", i.problem.empty() ? "whole" : i.problem.c_str());
  if (i.trimmed) std::printf("trimmed from a longer stream\n");
  return kSuccess;
}

int Run(const ImageCommandLine& line) {
  try {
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
  } catch (const StepFailure& failure) {
    Say(failure.message);
    return failure.status;
  }
  // Reached only when the verb matches none of the cases.
  return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  const ImageCommandLine line =
      ParseImageCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (line.action) {
    case ImageCommandLine::kHelp:
      std::fputs(kImageHelpText, stdout);
      return kSuccess;
    case ImageCommandLine::kVersion:
      std::printf("quarlo-image %s\n", QUARLO_VERSION);
      return kSuccess;
    case ImageCommandLine::kUsageError:
      Say(line.error + "; " + kImageUsageLine);
      return kUsage;
    case ImageCommandLine::kRun:
      break;
  }
  // Takes the allocation failures that Guarded and Run let through.
  try {
    return Run(line);
  } catch (const std::bad_alloc&) {
    Say("out of memory");
    return kOutOfMemory;
  }
}
