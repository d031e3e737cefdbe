// Parsing the quarlo-decode command line.
#include "programs/DecodeCommandLine.h"

#include <cstdint>
#include <optional>

#include "decoder/Kind8Reconstruction.h"
#include "programs/OptionReader.h"

namespace quarlo {

// Turns the arguments of quarlo-decode into the options of one decoding run and holds the
// program's help text. The parsing runs as a callback of ReadCommandLine: one pass of an
// OptionReader over the arguments, each value checked and then stored in the line handed in. A
// value that does not fit leaves the callback as a thrown UsageProblem. The input name is kept
// aside until the pass is over, so that the default name survives when none is given.
const char* const kDecodeHelpText =
    "Usage: quarlo-decode [comp.dat] [-o dec.dat] [--bytes N] [--budget B] [--reconstruction R]\n"
    "                     [--max-memory MB]\n"
    "Decodes a stream written by quarlo (default comp.dat in the working folder)\n"
    "into W x H little-endian 32-bit floats in the pyramid layout of inp.dat\n"
    "(default dec.dat), and prints one line: size, levels, coder kind, payload\n"
    "bytes read and bit planes completed.\n"
    "\n"
    "  -o FILE     write the coefficients to FILE (default dec.dat)\n"
    "  --bytes N   decode only the first N payload bytes, as if the stream had\n"
    "              been cut there\n"
    "  --budget B  the byte budget the stream was coded with; decoding stops\n"
    "              exactly where a run with that budget stopped. Without it, a\n"
    "              param.asc beside the input gives the budget, and without\n"
    "              that, decoding goes as far as the stream certainly holds\n"
    "  --reconstruction R\n"
    "              kind 8: where a coefficient goes inside the interval its\n"
    "              decisions leave: fixed (the default; 0.4 of the way up\n"
    "              until refined, then the middle), adaptive (the mean of a\n"
    "              Laplacian fitted per band) or middle\n"
    "  --max-memory MB\n"
    "              refuse a stream whose decoding may take more than MB\n"
    "              megabytes (default: what the largest frame needs at the\n"
    "              format's full size)\n"
    "  -h, --help  print this help and exit\n"
    "  --version   print the version and exit\n";

namespace {

// A petabyte: anything more is a typo, not a machine.
constexpr int64_t kMaxMemoryMB = int64_t{1} << 30;

}  // namespace

DecodeCommandLine ParseDecodeCommandLine(const std::vector<std::string>& args) {
  return ReadCommandLine<DecodeCommandLine>([&](DecodeCommandLine& line) {
    // Starts empty instead of at the default name, so that after the loop a given name can be told
    // from none.
    std::string input;
    // Reading starts at index 0 because this program has no command word. Each option listed here
    // takes a value and needs a branch below: one without a branch would be read as a budget by
    // the final else.
    OptionReader reader(args, 0, {"-o", "--bytes", "--budget", "--reconstruction", "--max-memory"});
    for (OptionReader::Item item; reader.Next(item);) {
      if (item.option.empty()) {
        TakePositional(input, item.value);
      } else if (item.option == "-o") {
        // An empty name, as a shell passes for -o "", is refused here and not left to fail when
        // the output is opened.
        if (item.value.empty()) throw UsageProblem{"option '-o' needs a file name"};
        line.options.output = item.value;
      } else if (item.option == "--reconstruction") {
        const std::optional<Kind8Reconstruction> rule = ParseKind8Reconstruction(item.value);
        if (!rule) throw UsageProblem{"--reconstruction '" + item.value + "' is not one of fixed, adaptive, middle"};
        line.options.reconstruction = *rule;
      } else if (item.option == "--bytes") {
        // The range starts at 0 and ends at INT64_MAX, so the cast to unsigned cannot change the
        // value.
        line.options.bytes = static_cast<uint64_t>(WholeValue(item.option, item.value, 0, INT64_MAX, "a whole number"));
      } else if (item.option == "--max-memory") {
        // The bound is 2^30 = 1073741824, which the message spells out in digits: change both
        // together.
        line.options.maxMemoryMB = static_cast<uint64_t>(
            WholeValue(item.option, item.value, 1, kMaxMemoryMB, "a whole number of megabytes in 1..1073741824"));
      } else {
        line.options.budget = WholeValue(item.option, item.value, 0, INT32_MAX, "a whole number in 0..2147483647");
      }
    }
    // Without a name on the command line, options.input keeps the default it was constructed with.
    if (!input.empty()) line.options.input = input;
  });
}

}  // namespace quarlo
