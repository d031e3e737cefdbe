// The quarlo-image command line: one verb, its input, -o output, options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quarlo/image.h"

namespace quarlo {

struct ImageCommandLine {
  enum Action { kRun, kHelp, kVersion, kUsageError };
  enum Verb { kEncode, kDecode, kTrim, kInfo };

  Action action = kRun;
  Verb verb = kEncode;
  std::string input;   // "-" for standard input
  std::string output;  // "-" for standard output; empty when not given
  ImageRate rate;
  std::optional<int> kind;
  std::optional<int> levels;
  std::string reference;       // decode: the image to give the PSNR against
  bool force = false;          // decode: a damaged file too
  std::string reconstruction;  // decode: kind 8's reconstruction rule; empty for its default
  std::string error;           // for kUsageError: what was wrong, without the usage
};

// Arguments after the program name, in the convention of OptionReader: the
// verb first, then its options (an option of another verb is unknown here)
// and one input.
ImageCommandLine ParseImageCommandLine(const std::vector<std::string>& args);

inline constexpr const char* kImageUsageLine =
    "usage: quarlo-image encode IMAGE -o FILE [--bpp R | --bytes N] [--kind K] [--levels L] | "
    "decode FILE -o IMAGE [--bpp R | --bytes N] [--reference IMAGE] [--reconstruction R] [--force] | "
    "trim FILE -o SMALLER (--bpp R | --bytes N) | info FILE";
extern const char* const kImageHelpText;

}  // namespace quarlo
