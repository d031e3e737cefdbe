// Parsing the quarlo command line.
#include "programs/EncodeCommandLine.h"

#include "programs/OptionReader.h"

namespace quarlo {

// Parses the command line of quarlo, which takes options only, and holds its help text. A callback
// of ReadCommandLine walks the arguments once and changes the run options it is given, so whatever
// is not mentioned keeps its default. Anything that cannot be taken is thrown as UsageProblem.
const char* const kEncodeHelpText =
    "Usage: quarlo [--kind K] [--no-dump]\n"
    "Encodes the wavelet coefficients of inp.dat, with the width, height, level\n"
    "count and byte budget of param.asc, both in the working folder, into comp.dat,\n"
    "and writes the coefficients as loaded to _temp.in.txt.\n"
    "\n"
    "  --kind K       coefficient coder: 1 set partitioning (the default),\n"
    "                 0 embedded zero-tree, 6 framelet with run-length coded\n"
    "                 significance, 7 framelet with quality layers, 8 context-\n"
    "                 modelled set partitioning; kinds 6 and 7 ask for the\n"
    "                 quality layers and read the answers from standard input\n"
    "  --no-dump      do not write _temp.in.txt, the text dump of the coefficients\n"
    "                 as loaded (written by default) that shows what the encoder\n"
    "                 read, about 24 bytes per coefficient (an earlier dump is\n"
    "                 left as it was)\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n";

EncodeCommandLine ParseEncodeCommandLine(const std::vector<std::string>& args) {
  return ReadCommandLine<EncodeCommandLine>([&](EncodeCommandLine& line) {
    // The first list holds options followed by a value, the second holds flags that stand alone.
    // Moving --no-dump to the first would make it swallow the next argument.
    OptionReader reader(args, 0, {"--kind"}, {"--no-dump"});
    for (OptionReader::Item item; reader.Next(item);) {
      // An item without an option name is a positional argument. There is no place for one here,
      // because the input and output names are fixed.
      if (item.option.empty()) throw UsageProblem{"unexpected argument '" + item.value + "'"};
      if (item.option == "--no-dump") {
        line.options.dump = false;
      } else {
        // Only --kind can arrive here, so a new option needs a branch before this one.
        line.options.kind = KindValue(item.value);
      }
    }
  });
}

}  // namespace quarlo
