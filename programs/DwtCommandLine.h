// The quarlo-dwt command line:
//   quarlo-dwt forward IMAGE [-o DIR] [--levels L] [--kind K] (--bpp R | --bytes N)
//   quarlo-dwt inverse COEFFS --size WxH [--levels L] -o OUT.png|OUT.pgm
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarlo {

inline constexpr int kDwtDefaultLevels = 5;

// forward: an image to the encoder's run files in dir.
struct DwtForwardOptions {
  std::string image;
  std::string dir = ".";
  int levels = kDwtDefaultLevels;
  std::optional<double> bitsPerPixel;
  std::optional<int64_t> fileBytes;  // exactly one of the two is set
  int kind = 1;                      // the coder the budget is for
};

// inverse: a coefficient file of the given size back to an image.
struct DwtInverseOptions {
  std::string coefficients;
  std::string out;
  std::optional<int> width;  // set by --size
  std::optional<int> height;
  int levels = kDwtDefaultLevels;
};

struct DwtCommandLine {
  enum Action { kForward, kInverse, kHelp, kUsageError };

  Action action = kHelp;
  DwtForwardOptions forward;  // for kForward
  DwtInverseOptions inverse;  // for kInverse
  std::string error;          // for kUsageError: what was wrong, without the usage
};

// Arguments after the program name: the command word first (or --help, -h),
// then its options, each with its value as the next argument, and one
// positional argument.
DwtCommandLine ParseDwtCommandLine(const std::vector<std::string>& args);

inline constexpr const char* kDwtUsage =
    "usage: quarlo-dwt forward IMAGE [-o DIR] [--levels L] [--kind K] (--bpp R | --bytes N)\n"
    "       quarlo-dwt inverse COEFFS --size WxH [--levels L] -o OUT.png|OUT.pgm";

}  // namespace quarlo
