// Parsing the quarlo-image command line.
#include "ImageCommandLine.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace quarlo {

const char* const kImageHelpText =
    "Usage: quarlo-image encode IMAGE -o FILE [--bpp R | --bytes N] [--kind K] [--levels L]\n"
    "       quarlo-image decode FILE -o IMAGE [--bpp R | --bytes N] [--reference IMAGE] [--force]\n"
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
    "  --kind K        coder kind: 1 set partitioning (the default), 0 embedded\n"
    "                  zero-tree, 6 and 7 framelet coders with one quality layer\n"
    "  --levels L      levels of the wavelet transform, 1..15; default 5, or\n"
    "                  fewer for an image whose shorter side is below 32\n"
    "  --reference IMAGE  decode: also print the PSNR against IMAGE\n"
    "  --force         decode a damaged file (stream CRC wrong) anyway\n"
    "  -h, --help      print this help and exit\n"
    "  --version       print the version and exit\n";

namespace {

ImageCommandLine UsageError(std::string error) {
  ImageCommandLine line;
  line.action = ImageCommandLine::kUsageError;
  line.error = std::move(error);
  return line;
}

template <class T>
bool ParseNumber(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end;
}

bool ParseVerb(const std::string& word, ImageCommandLine::Verb& verb) {
  const std::pair<const char*, ImageCommandLine::Verb> verbs[] = {{"encode", ImageCommandLine::kEncode},
                                                                  {"decode", ImageCommandLine::kDecode},
                                                                  {"trim", ImageCommandLine::kTrim},
                                                                  {"info", ImageCommandLine::kInfo}};
  for (const auto& [name, v] : verbs) {
    if (word == name) {
      verb = v;
      return true;
    }
  }
  return false;
}

// Takes one option's value into line; the error, or empty.
std::string TakeValue(const std::string& option, const std::string& value, ImageCommandLine& line) {
  if (option == "-o") {
    if (value.empty()) return "option '-o' needs a file name";
    line.output = value;
  } else if (option == "--bpp") {
    double r = 0;
    if (!ParseNumber(value, r) || !std::isfinite(r) || r <= 0) return "--bpp '" + value + "' is not a positive number";
    line.rate.bitsPerPixel = r;
  } else if (option == "--bytes") {
    uint64_t n = 0;
    if (!ParseNumber(value, n)) return "--bytes '" + value + "' is not a whole number";
    line.rate.fileBytes = n;
  } else if (option == "--kind") {
    int k = 0;
    if (!ParseNumber(value, k) || (k != 0 && k != 1 && k != 6 && k != 7)) {
      return "coder kind '" + value + "' is not one of 0, 1, 6, 7";
    }
    line.kind = k;
  } else if (option == "--levels") {
    int l = 0;
    if (!ParseNumber(value, l) || l < 1 || l > 15) return "--levels '" + value + "' is not a level count in 1..15";
    line.levels = l;
  } else {
    if (value.empty()) return "option '--reference' needs a file name";
    line.reference = value;
  }
  return "";
}

bool TakesValue(const std::string& option) {
  for (const char* o : {"-o", "--bpp", "--bytes", "--kind", "--levels", "--reference"}) {
    if (option == o) return true;
  }
  return false;
}

// The options each verb accepts, beyond -o.
std::string CheckVerbOptions(const ImageCommandLine& line, const std::vector<std::string>& given) {
  const char* const names[] = {"encode", "decode", "trim", "info"};
  const char* verb = names[line.verb];
  const auto allowed = [&](const std::string& option) {
    switch (line.verb) {
      case ImageCommandLine::kEncode:
        return option == "-o" || option == "--bpp" || option == "--bytes" || option == "--kind" || option == "--levels";
      case ImageCommandLine::kDecode:
        return option == "-o" || option == "--bpp" || option == "--bytes" || option == "--reference" ||
               option == "--force";
      case ImageCommandLine::kTrim:
        return option == "-o" || option == "--bpp" || option == "--bytes";
      case ImageCommandLine::kInfo:
        return false;
    }
    return false;
  };
  for (const std::string& option : given) {
    if (!allowed(option)) return std::string("option '") + option + "' does not apply to " + verb;
  }
  if (line.input.empty()) return std::string(verb) + " needs an input file";
  if (line.verb != ImageCommandLine::kInfo && line.output.empty()) return std::string(verb) + " needs -o FILE";
  if (line.rate.bitsPerPixel && line.rate.fileBytes) return "give one of --bpp and --bytes, not both";
  if (line.verb == ImageCommandLine::kTrim && !line.rate.bitsPerPixel && !line.rate.fileBytes) {
    return "trim needs --bpp R or --bytes N";
  }
  return "";
}

}  // namespace

ImageCommandLine ParseImageCommandLine(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "-h" || arg == "--help" || arg == "--version") {
      ImageCommandLine line;
      line.action = arg == "--version" ? ImageCommandLine::kVersion : ImageCommandLine::kHelp;
      return line;
    }
  }
  if (args.empty()) return UsageError("no command given (encode, decode, trim or info)");
  ImageCommandLine line;
  if (!ParseVerb(args[0], line.verb)) return UsageError("unknown command '" + args[0] + "'");
  std::vector<std::string> given;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
    const std::string option = equals == std::string::npos ? arg : arg.substr(0, equals);
    if (option == "--force" && equals == std::string::npos) {
      line.force = true;
    } else if (TakesValue(option)) {
      if (equals == std::string::npos && i + 1 == args.size()) return UsageError("option '" + option + "' needs a value");
      const std::string value = equals == std::string::npos ? args[++i] : arg.substr(equals + 1);
      if (std::string error = TakeValue(option, value, line); !error.empty()) return UsageError(error);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option '" + arg + "'");
    } else if (!line.input.empty()) {
      return UsageError("unexpected argument '" + arg + "'");
    } else {
      line.input = arg;
      continue;
    }
    given.push_back(option);
  }
  if (std::string error = CheckVerbOptions(line, given); !error.empty()) return UsageError(error);
  return line;
}

}  // namespace quarlo
