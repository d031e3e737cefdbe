// The shared reading of program arguments and option values.
#include "programs/OptionReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "format/CoderKind.h"

namespace quarlo {

// Turns a program's arguments into items and checked numbers, and reports failures as exceptions.
// A parser builds one OptionReader and calls Next until it returns false; Next lets
// AnswerInfoRequest throw for help or version before it sorts the argument into option or
// positional. The value functions then turn an item's text into a number or throw UsageProblem.
// The reader's index is the only state that changes, and it only moves forward.
InfoRequest InfoRequestOf(const std::string& arg) {
  if (arg == "-h" || arg == "--help") return InfoRequest::kHelp;
  if (arg == "--version") return InfoRequest::kVersion;
  return InfoRequest::kNone;
}

void AnswerInfoRequest(const std::string& arg) {
  const InfoRequest request = InfoRequestOf(arg);
  if (request != InfoRequest::kNone) throw InfoAnswer{request};
}

// Keeps a reference to argsIn, so the caller's vector must outlive the reader.
OptionReader::OptionReader(const std::vector<std::string>& argsIn, size_t first,
                           std::vector<std::string> valueOptionsIn, std::vector<std::string> flagsIn)
    : args(argsIn), next(first), valueOptions(std::move(valueOptionsIn)), flags(std::move(flagsIn)) {}

bool OptionReader::Takes(const std::vector<std::string>& options, const std::string& option) {
  return std::find(options.begin(), options.end(), option) != options.end();
}

bool OptionReader::Next(Item& item) {
  if (next >= args.size()) return false;
  const std::string& arg = args[next++];
  AnswerInfoRequest(arg);
  item = {"", arg};
  if (arg.size() < 2 || arg[0] != '-') return true;
  // Only long options are split at '=': "--kind=7" has it at index 6, giving "--kind" and "7",
  // while "-o=x" is looked up whole.
  const size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
  item.option = arg.substr(0, equals);
  if (Takes(flags, item.option)) {
    if (equals != std::string::npos) throw UsageProblem{"option '" + item.option + "' takes no value"};
    item.value.clear();
    return true;
  }
  if (!Takes(valueOptions, item.option)) throw UsageProblem{"unknown option '" + arg + "'"};
  if (equals != std::string::npos) {
    item.value = arg.substr(equals + 1);
  } else if (next < args.size()) {
    // Taken as it stands, even "-h" or another option's name, since it does not pass through
    // AnswerInfoRequest.
    item.value = args[next++];
  } else {
    throw UsageProblem{"option '" + item.option + "' needs a value"};
  }
  return true;
}

int64_t WholeValue(const std::string& option, const std::string& text, int64_t lo, int64_t hi, const char* rule) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "12x" leaves ptr before end; a
  // number too large for int64_t sets ec.
  if (text.empty() || ec != std::errc() || ptr != end || value < lo || value > hi) {
    throw UsageProblem{option + " '" + text + "' is not " + rule};
  }
  return value;
}

double PositiveValue(const std::string& option, const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars also accepts "inf" and "nan", so the isfinite test is needed.
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value <= 0) {
    throw UsageProblem{option + " '" + text + "' is not a positive number"};
  }
  return value;
}

int LevelsValue(const std::string& option, const std::string& text) {
  return static_cast<int>(WholeValue(option, text, 1, 15, "a level count in 1..15"));
}

int KindValue(const std::string& text) {
  // Only the coders that code coefficient data can be chosen.
  std::string names;
  for (const int k : kCodingKinds) {
    // Compares text, not numbers, so a leading zero as in "07" never matches.
    if (text == std::to_string(k)) return k;
    names += (names.empty() ? "" : ", ") + std::to_string(k);
  }
  throw UsageProblem{"coder kind '" + text + "' is not one of " + names};
}

void TakePositional(std::string& slot, const std::string& arg) {
  if (!slot.empty()) throw UsageProblem{"unexpected argument '" + arg + "'"};
  slot = arg;
}

}  // namespace quarlo
