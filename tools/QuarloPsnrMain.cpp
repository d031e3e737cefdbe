// quarlo-psnr: PSNR (peak 255), MSE and largest absolute error of two images.
#include <cstdio>
#include <exception>
#include <string>

#include "imageio/ImageDifference.h"
#include "imageio/ImageFile.h"

namespace {

// Printed to standard output when help is asked for, and to standard error after a wrong call.
constexpr const char* kUsage = "usage: quarlo-psnr A B  (PNG or binary PGM images of one size)\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // A leading dash is refused, so a mistyped option is not opened as a file, and "-" does not
  // stand for standard input here.
  if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
    std::fprintf(stderr, "quarlo-psnr: expected two image files\n%s", kUsage);
    return 2;
  }
  try {
    const quarlo::ImageDifference difference =
        quarlo::CompareImages(quarlo::ReadImage(argv[1]), quarlo::ReadImage(argv[2]));
    std::printf("%s\n", quarlo::FormatDifference(difference).c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quarlo-psnr: %s\n", error.what());
    return 1;
  }
}
