// Parsing the quarlo-image command line.
#include "ImageCommandLine.h"

#include <utility>

#include "decoder/Kind8Reconstruction.h"
#include "programs/OptionReader.h"

namespace quarlo {

// Parses the command line of quarlo-image, where one verb decides which options are accepted, and
// holds the help text. ParseVerb recognises the first argument, ValueOptions turns the verb into
// the list the OptionReader works with, and TakeOption stores each option found. CheckComplete
// then looks at the finished line for what is missing or contradictory. All of them report a
// problem by throwing UsageProblem inside the callback of ReadCommandLine. The verb has to be
// known before the reader is built, so it cannot follow the options.
const char* const kImageHelpText =
    "Usage: quarlo-image encode IMAGE -o FILE [--bpp R | --bytes N] [--kind K] [--levels L]\n"
    "       quarlo-image decode FILE -o IMAGE [--bpp R | --bytes N] [--reference IMAGE]\n"
    "                           [--reconstruction R] [--force]\n"
    "       quarlo-image trim FILE -o SMALLER (--bpp R | --bytes N)\n"
    "       quarlo-image info FILE\n"
    "Codes a gray image into one self-describing file and back. IMAGE is PNG or\n"
    "binary PGM of 8 or 16 bits (colour becomes its luma, alpha is dropped);\n"
    "decode writes PNG, or PGM for a .pgm name, at the original size and depth.\n"
    "The stream is embedded: any first bytes of a file decode to a coarser image,\n"
    "and trim cuts a smaller valid file without decoding. '-' is standard input\n"
    "or output. A one-line summary goes to standard error.\n"
    "\n"
    "  -o FILE         the output (required by encode, decode and trim)\n"
    "  --bpp R         size of the whole file in bits per pixel of the image;\n"
    "                  default: no limit (encode codes every bit plane)\n"
    "  --bytes N       size of the whole file in bytes, instead of --bpp\n"
    "  --kind K        coder kind: 8 context-modelled set partitioning (the\n"
    "                  default), 1 set partitioning, 0 embedded zero-tree, 6 and 7\n"
    "                  framelet coders with one quality layer\n"
    "  --levels L      levels of the wavelet transform, 1..15; default 5, or\n"
    "                  fewer for an image whose shorter side is below 32\n"
    "  --reference IMAGE  decode: also print the PSNR against IMAGE\n"
    "  --reconstruction R  decode, kind 8: where a coefficient goes inside the\n"
    "                  interval its decisions leave: fixed (the default), adaptive\n"
    "                  or middle\n"
    "  --force         decode a damaged file (stream CRC wrong) anyway\n"
    "  -h, --help      print this help and exit\n"
    "  --version       print the version and exit\n";

namespace {

// Returns false for an unknown word and then leaves verb as it was, so the caller must test the
// result before relying on verb.
bool ParseVerb(const std::string& word, ImageCommandLine::Verb& verb) {
  const std::pair<const char*, ImageCommandLine::Verb> verbs[] = {{"encode", ImageCommandLine::kEncode},
                                                                  {"decode", ImageCommandLine::kDecode},
                                                                  {"trim", ImageCommandLine::kTrim},
                                                                  {"info", ImageCommandLine::kInfo}};
  for (const auto& [name, v] : verbs) {
    // word is a std::string, so this compares characters, not pointers, and the match is exact:
    // "Encode" or "enc" is unknown.
    if (word == name) {
      verb = v;
      return true;
    }
  }
  return false;
}

// The options of each verb that take a value, and its flags.
std::vector<std::string> ValueOptions(ImageCommandLine::Verb verb) {
  // These lists are where an option is tied to its verbs. TakeOption does not look at the verb, so
  // listing --kind under decode, for example, would make decode accept and store it.
  switch (verb) {
    case ImageCommandLine::kEncode:
      return {"-o", "--bpp", "--bytes", "--kind", "--levels"};
    case ImageCommandLine::kDecode:
      return {"-o", "--bpp", "--bytes", "--reference", "--reconstruction"};
    case ImageCommandLine::kTrim:
      return {"-o", "--bpp", "--bytes"};
    case ImageCommandLine::kInfo:
      return {};
  }
  // Reached only for a value that is none of the enumerators; the switch returns for each of
  // those.
  return {};
}

// Stores one option in the line. It relies on the reader having let through only options of the
// current verb.
void TakeOption(const OptionReader::Item& item, ImageCommandLine& line) {
  const std::string& value = item.value;
  if (item.option == "-o" || item.option == "--reference") {
    // An empty output name means "not given" to CheckComplete, so an explicitly empty one is
    // refused here with a message that names the option.
    if (value.empty()) throw UsageProblem{"option '" + item.option + "' needs a file name"};
    (item.option == "-o" ? line.output : line.reference) = value;
  } else if (item.option == "--bpp") {
    line.rate.bitsPerPixel = PositiveValue(item.option, value);
  } else if (item.option == "--bytes") {
    // Zero passes here: this checks only that the text is a number in range, not that a file of
    // that size can exist.
    line.rate.fileBytes = static_cast<uint64_t>(WholeValue(item.option, value, 0, INT64_MAX, "a whole number"));
  } else if (item.option == "--kind") {
    line.kind = KindValue(value);
  } else if (item.option == "--levels") {
    line.levels = LevelsValue(item.option, value);
  } else if (item.option == "--reconstruction") {
    // The parsed rule is used only as a test. The text itself is stored, because
    // ImageDecodeOptions takes the rule as a string.
    if (!ParseKind8Reconstruction(value)) {
      throw UsageProblem{"--reconstruction '" + value + "' is not one of fixed, adaptive, middle"};
    }
    line.reconstruction = value;
  } else {
    // The remaining case is the flag --force, which has no value to read. An option added to
    // ValueOptions without a branch above would end up here and switch force on.
    line.force = true;
  }
}

// Holds the rules that involve more than one argument. verb is the word as typed, used only to
// begin the messages.
void CheckComplete(const ImageCommandLine& line, const std::string& verb) {
  if (line.input.empty()) throw UsageProblem{verb + " needs an input file"};
  // info is exempt because it has no -o option at all.
  if (line.verb != ImageCommandLine::kInfo && line.output.empty()) throw UsageProblem{verb + " needs -o FILE"};
  // ImageRate allows at most one of its two sizes, while TakeOption sets each without looking at
  // the other.
  if (line.rate.bitsPerPixel && line.rate.fileBytes) throw UsageProblem{"give one of --bpp and --bytes, not both"};
  // For encode and decode, no size means no limit. A trim without one would have nothing to cut
  // to, and TrimImage throws in that case.
  if (line.verb == ImageCommandLine::kTrim && !line.rate.bitsPerPixel && !line.rate.fileBytes) {
    throw UsageProblem{"trim needs --bpp R or --bytes N"};
  }
}

}  // namespace

ImageCommandLine ParseImageCommandLine(const std::vector<std::string>& args) {
  return ReadCommandLine<ImageCommandLine>([&](ImageCommandLine& line) {
    // Must come first, since the lines after it read args[0].
    if (args.empty()) throw UsageProblem{"no command given (encode, decode, trim or info)"};
    // Answers a request such as --help given in place of a verb, before ParseVerb can turn it down
    // as unknown.
    AnswerInfoRequest(args[0]);
    if (!ParseVerb(args[0], line.verb)) throw UsageProblem{"unknown command '" + args[0] + "'"};
    // Only decode has a flag. The other verbs pass an empty list, so --force is not an option they
    // know.
    const std::vector<std::string> flags =
        line.verb == ImageCommandLine::kDecode ? std::vector<std::string>{"--force"} : std::vector<std::string>{};
    // Starts after the verb. For info both lists are empty, which leaves it no options of its own,
    // only its input file.
    OptionReader reader(args, 1, ValueOptions(line.verb), flags);
    for (OptionReader::Item item; reader.Next(item);) {
      if (item.option.empty()) {
        TakePositional(line.input, item.value);
      } else {
        TakeOption(item, line);
      }
    }
    // Runs after the loop because the order of arguments is free: in "trim -o small big --bytes
    // 900" the size comes last.
    CheckComplete(line, args[0]);
  });
}

}  // namespace quarlo
