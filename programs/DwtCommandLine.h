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
  int width = -1;  // -1 until --size is given
  int height = -1;
  int levels = kDwtDefaultLevels;
};

struct DwtCommandLine {
  enum Action { kForward, kInverse, kHelp, kVersion, kUsageError };

  Action action = kHelp;
  DwtForwardOptions forward;  // for kForward
  DwtInverseOptions inverse;  // for kInverse
  std::string error;          // for kUsageError: what was wrong, without the usage
};

// Arguments after the program name, in the convention of OptionReader: the
// command word first, then its options and one positional argument.
DwtCommandLine ParseDwtCommandLine(const std::vector<std::string>& args);

inline constexpr const char* kDwtUsage =
    "usage: quarlo-dwt forward IMAGE [-o DIR] [--levels L] [--kind K] (--bpp R | --bytes N) | "
    "inverse COEFFS --size WxH [--levels L] -o OUT.png|OUT.pgm";
extern const char* const kDwtHelpText;

}  // namespace quarlo
