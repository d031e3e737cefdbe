// Parsing the quarlo-dwt command line.
#include "programs/DwtCommandLine.h"

#include "programs/OptionReader.h"

namespace quarlo {

// Parses the two commands of quarlo-dwt, each into an options struct of its own, and holds the
// help text. The first argument picks the command, and ParseForward or ParseInverse then reads
// everything after it. Both fill their struct in one pass and check only afterwards what a single
// argument cannot show, such as a required option left out. Failures are thrown as UsageProblem
// out of the callback given to ReadCommandLine. The default of 5 levels is written out in the text
// below and must follow kDwtDefaultLevels.
const char* const kDwtHelpText =
    "Usage: quarlo-dwt forward IMAGE [-o DIR] [--levels L] [--kind K] (--bpp R | --bytes N)\n"
    "       quarlo-dwt inverse COEFFS --size WxH [--levels L] -o OUT.png|OUT.pgm\n"
    "forward turns a PNG or binary PGM image (colour as its luma, scaled to 8 bits)\n"
    "into the encoder's run files DIR/inp.dat and DIR/param.asc, padded by\n"
    "mirroring to the frame's size, with the budget that keeps comp.dat within\n"
    "the size asked for. inverse turns decoded coefficients back into an 8-bit\n"
    "gray image of the original size.\n"
    "\n"
    "  -o DIR        forward: the folder of the run files (default: the working\n"
    "                folder); inverse: the image to write (required)\n"
    "  --levels L    levels of the wavelet transform, 1..15 (default 5)\n"
    "  --bpp R       size of comp.dat in bits per pixel of the image\n"
    "  --bytes N     size of comp.dat in bytes, instead of --bpp\n"
    "  --kind K      the coder kind the budget is for (default 1); kinds 6 and 7\n"
    "                get a budget that leaves room for their small overrun\n"
    "  --size WxH    inverse: the original image's size (required)\n"
    "  -h, --help    print this help and exit\n"
    "  --version     print the version and exit\n";

namespace {

// Options may come in any order, before or after the image, so the checks for missing or
// conflicting ones wait until the loop has seen every argument.
DwtForwardOptions ParseForward(const std::vector<std::string>& args) {
  DwtForwardOptions options;
  // Index 1 skips the command word, which would otherwise be taken as the image.
  OptionReader reader(args, 1, {"-o", "--levels", "--bpp", "--bytes", "--kind"});
  for (OptionReader::Item item; reader.Next(item);) {
    if (item.option.empty()) {
      TakePositional(options.image, item.value);
    } else if (item.option == "-o") {
      options.dir = item.value;
    } else if (item.option == "--levels") {
      options.levels = LevelsValue(item.option, item.value);
    } else if (item.option == "--bpp") {
      options.bitsPerPixel = PositiveValue(item.option, item.value);
    } else if (item.option == "--kind") {
      options.kind = KindValue(item.value);
    } else {
      // What remains is --bytes, the one listed option without a test of its own.
      options.fileBytes = WholeValue(item.option, item.value, 0, INT64_MAX, "a whole number");
    }
  }
  if (options.image.empty()) throw UsageProblem{"forward needs an IMAGE"};
  // The two flags are equal when both sizes are given or neither is, and both cases are refused:
  // one size alone makes them differ.
  if (options.bitsPerPixel.has_value() == options.fileBytes.has_value()) {
    throw UsageProblem{"forward needs exactly one of --bpp and --bytes"};
  }
  return options;
}

// Splits the text at its first 'x' and reads a side from each part. For "512x384" the 'x' is at
// index 3, so the parts are "512" and "384", giving width 512 and height 384.
void ParseSize(const std::string& option, const std::string& text, DwtInverseOptions& options) {
  const size_t x = text.find('x');
  if (x == std::string::npos) throw UsageProblem{option + " '" + text + "' is not WxH"};
  try {
    const char* rule = "a side in 1..8191";
    options.width = static_cast<int>(WholeValue(option, text.substr(0, x), 1, 8191, rule));
    // For "512x" the start x + 1 equals the text's length, where substr returns an empty string
    // instead of throwing, so a missing height reaches WholeValue as empty text.
    options.height = static_cast<int>(WholeValue(option, text.substr(x + 1), 1, 8191, rule));
  } catch (const UsageProblem&) {
    // The error caught here concerns one side only. It is replaced by one that quotes the whole
    // text as typed, so the wording in rule never reaches the user.
    throw UsageProblem{option + " '" + text + "' is not WxH with sides in 1..8191"};
  }
}

// Works like ParseForward, but both the size and the output have no usable default and must be
// given.
DwtInverseOptions ParseInverse(const std::vector<std::string>& args) {
  DwtInverseOptions options;
  OptionReader reader(args, 1, {"-o", "--levels", "--size"});
  for (OptionReader::Item item; reader.Next(item);) {
    if (item.option.empty()) {
      TakePositional(options.coefficients, item.value);
    } else if (item.option == "-o") {
      options.out = item.value;
    } else if (item.option == "--levels") {
      options.levels = LevelsValue(item.option, item.value);
    } else {
      ParseSize(item.option, item.value, options);
    }
  }
  if (options.coefficients.empty()) throw UsageProblem{"inverse needs a coefficient file"};
  // The width starts at -1 and ParseSize accepts only 1..8191, so a negative width means that
  // --size never came. The height needs no test, since ParseSize sets both or throws.
  if (options.width < 0) throw UsageProblem{"inverse needs --size WxH"};
  if (options.out.empty()) throw UsageProblem{"inverse needs -o OUT.png or OUT.pgm"};
  return options;
}

}  // namespace

DwtCommandLine ParseDwtCommandLine(const std::vector<std::string>& args) {
  return ReadCommandLine<DwtCommandLine>([&](DwtCommandLine& line) {
    // With no arguments the command becomes an empty string, which matches neither command and
    // ends in the last branch.
    const std::string command = args.empty() ? "" : args[0];
    // Comes before the commands are compared, because a request such as --help in first place
    // would otherwise be reported as an unknown command.
    AnswerInfoRequest(command);
    if (command == "forward") {
      // The action starts as kHelp, so each command has to set its own.
      line.action = DwtCommandLine::kForward;
      line.forward = ParseForward(args);
    } else if (command == "inverse") {
      line.action = DwtCommandLine::kInverse;
      line.inverse = ParseInverse(args);
    } else {
      // An empty first argument gets the same message as no argument at all, since both leave
      // command empty.
      throw UsageProblem{command.empty() ? "no command given (forward or inverse)"
                                         : "unknown command '" + command + "'"};
    }
  });
}

}  // namespace quarlo
