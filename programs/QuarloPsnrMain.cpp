// quarlo-psnr: PSNR (peak 255), MSE and largest absolute error of two images.
#include <cstdio>
#include <string>

#include "imageio/ImageDifference.h"
#include "imageio/ImageFile.h"
#include "programs/ProcessSetup.h"
#include "programs/ProgramExit.h"

namespace {

using namespace quarlo;

constexpr const char* kUsage = "usage: quarlo-psnr A B  (PNG or binary PGM images of one size)";

constexpr ExitTable kExits = UsageOrFailureTable("quarlo-psnr", kUsage);

}  // namespace

int main(int argc, char** argv) {
  PrepareProcess();
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::printf("%s\n", kUsage);
    return kExitSuccess;
  }
  if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
    return ReportFailure(kExits, ErrorKind::kUsage, "expected two image files");
  }
  return RunAndReport(kExits, [&] {
    const ImageDifference difference = CompareImages(ReadImage(argv[1]), ReadImage(argv[2]));
    std::printf("%s\n", FormatDifference(difference).c_str());
    return kExitSuccess;
  });
}
