// Reading, validating and writing param.asc.
#include "runfiles/RunParameters.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/QuarloError.h"
#include "base/RegularFile.h"
#include "format/StreamHeaderFields.h"

namespace quarlo {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Reads the next int as " %d" does: white space skipped, an optional sign,
// then decimal digits up to the first other character, which stays unread.
class IntReader final {
 public:
  IntReader(std::FILE* fileIn, const std::string& nameIn) : file(fileIn), name(nameIn) {}

  int Next(const char* what, int found) {
    int c = SkipSpace();
    std::string sign;
    if (c == '+' || c == '-') {
      sign = static_cast<char>(c);
      c = Get();
    }
    // Leading zeros are dropped, and digits past what any int needs are
    // consumed but not kept, so an absurd number costs no memory.
    bool anyDigit = false;
    bool tooLong = false;
    std::string digits;
    std::string read = sign;  // the start of the token, for the message
    for (; c != EOF && std::isdigit(c) != 0; c = Get()) {
      anyDigit = true;
      if (read.size() < kShownLength) read += static_cast<char>(c);
      if (c == '0' && digits.empty()) continue;
      if (digits.size() < kMaxDigits) {
        digits += static_cast<char>(c);
      } else {
        tooLong = true;
      }
    }
    if (c != EOF) std::ungetc(c, file);
    // The value is the whole token: "0x64", "1e2" or "100.9" is no integer.
    if (anyDigit && c != EOF && std::isspace(c) == 0) {
      throw QuarloError(ErrorKind::kBadParameters,
                        name + ": " + what + " is not an integer (found '" + read + Peek() + "')");
    }
    if (!anyDigit) {
      if (c == EOF && sign.empty()) {
        throw QuarloError(ErrorKind::kBadParameters, name + ": holds " + std::to_string(found) +
                                                         " integers, four are needed (width height levels budget)");
      }
      throw QuarloError(ErrorKind::kBadParameters,
                        name + ": " + what + " is not an integer (found '" + sign + Peek() + "')");
    }
    const std::string text = sign + (digits.empty() ? "0" : digits);
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (tooLong || value < INT32_MIN || value > INT32_MAX) {
      throw QuarloError(ErrorKind::kBadParameters,
                        name + ": " + what + " " + text + (tooLong ? "..." : "") + " does not fit a 32-bit integer");
    }
    return static_cast<int>(value);
  }

 private:
  int Get() {
    const int c = std::getc(file);
    if (c == EOF && std::ferror(file) != 0) {
      throw QuarloError(ErrorKind::kBadParameters, name + ": cannot read the file: " + std::strerror(errno));
    }
    return c;
  }

  int SkipSpace() {
    int c = Get();
    while (c != EOF && std::isspace(c) != 0) c = Get();
    return c;
  }

  // A few characters of the offending text, for the message.
  std::string Peek() {
    std::string text;
    for (int c = Get(); c != EOF && std::isspace(c) == 0 && text.size() < kShownLength; c = Get()) {
      text += std::isprint(c) != 0 ? static_cast<char>(c) : '?';
    }
    return text;
  }

  static constexpr size_t kMaxDigits = 12;  // more than INT32_MAX has
  static constexpr size_t kShownLength = 16;

  std::FILE* file;
  const std::string& name;
};

void CheckSide(const std::string& name, const char* what, int side, int levels) {
  if (side < 1 || side > kMaxSide) {
    throw QuarloError(ErrorKind::kBadParameters,
                      name + ": " + what + " " + std::to_string(side) + " is outside 1.." + std::to_string(kMaxSide));
  }
  // The bands must tile the coefficient image exactly at every level.
  const int64_t unit = int64_t{1} << (levels + 1);
  if (side % unit != 0) {
    throw QuarloError(ErrorKind::kBadParameters, name + ": " + what + " " + std::to_string(side) +
                                                     " is not a multiple of 2^(L+1) = " + std::to_string(unit));
  }
}

void Validate(const std::string& name, const RunParameters& p) {
  if (p.levels < 1 || p.levels > kMaxLevels) {
    throw QuarloError(ErrorKind::kBadParameters,
                      name + ": levels " + std::to_string(p.levels) + " is outside 1.." + std::to_string(kMaxLevels));
  }
  CheckSide(name, "width", p.width, p.levels);
  CheckSide(name, "height", p.height, p.levels);
  if (p.budget < 0)
    throw QuarloError(ErrorKind::kBadParameters, name + ": budget " + std::to_string(p.budget) + " is negative");
}

}  // namespace

RunParameters ReadRunParameters(const std::string& fileName) {
  const FilePtr file(OpenRegularFile(fileName, "r", ErrorKind::kBadParameters));
  if (!file) throw QuarloError(ErrorKind::kBadParameters, fileName + ": cannot open the file: " + std::strerror(errno));
  IntReader reader(file.get(), fileName);
  RunParameters p;
  p.width = reader.Next("width", 0);
  p.height = reader.Next("height", 1);
  p.levels = reader.Next("levels", 2);
  p.budget = reader.Next("budget", 3);
  Validate(fileName, p);
  return p;
}

void WriteRunParameters(std::FILE* file, const std::string& name, const RunParameters& p) {
  if (std::fprintf(file, "%d %d %d %d\n", p.width, p.height, p.levels, p.budget) < 0 || std::fflush(file) != 0) {
    throw QuarloError(ErrorKind::kOutputFailed, name + ": cannot write the parameter file");
  }
}

}  // namespace quarlo
