// quarlo-psnr: PSNR (peak 255), MSE and largest absolute error of two images.
#include <cstdio>
#include <string>
#include <vector>

#include "imageio/ImageDifference.h"
#include "imageio/ImageFile.h"
#include "programs/OptionReader.h"
#include "programs/ProcessSetup.h"
#include "programs/ProgramExit.h"

namespace {

using namespace quarlo;

// Compares two images named on the command line and prints one result line. ImageNames collects
// the names through OptionReader, and main answers its exceptions itself; only then does
// RunAndReport cover the reading and comparing.
constexpr const char* kUsage = "usage: quarlo-psnr A B  (PNG or binary PGM images of one size)";

constexpr const char* kHelpText =
    "Usage: quarlo-psnr A B\n"
    "Compares two PNG or binary PGM images of one size, both as gray on the\n"
    "0..255 scale (colour as its luma, deeper images scaled down), and prints\n"
    "one line: PSNR at peak 255, mean squared error and largest absolute error.\n"
    "\n"
    "  -h, --help    print this help and exit\n"
    "  --version     print the version and exit\n";

constexpr ExitTable kExits = UsageOrFailureTable("quarlo-psnr", kUsage);

// The two images named on the command line.
std::vector<std::string> ImageNames(const std::vector<std::string>& args) {
  std::vector<std::string> names;
  // With no options declared, an argument such as "-x" throws as unknown, while "-" alone counts
  // as a name.
  OptionReader reader(args, 0, {});
  for (OptionReader::Item item; reader.Next(item);) names.push_back(item.value);
  if (names.size() != 2) throw UsageProblem{"expected two image files"};
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  PrepareProcess();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> names;
  // Caught here because RunAndReport handles neither InfoAnswer nor UsageProblem.
  try {
    names = ImageNames(args);
  } catch (const InfoAnswer& answer) {
    if (answer.request == InfoRequest::kHelp) {
      std::fputs(kHelpText, stdout);
    } else {
      std::printf("quarlo-psnr %s\n", QUARLO_VERSION);
    }
    return kExitSuccess;
  } catch (const UsageProblem& problem) {
    return ReportFailure(kExits, ErrorKind::kUsage, problem.message);
  }
  return RunAndReport(kExits, [&] {
    // C++ leaves open which argument is evaluated first, so when both images are unreadable,
    // either one may be the one reported.
    const ImageDifference difference = CompareImages(ReadImage(names[0]), ReadImage(names[1]));
    std::printf("%s\n", FormatDifference(difference).c_str());
    return kExitSuccess;
  });
}
