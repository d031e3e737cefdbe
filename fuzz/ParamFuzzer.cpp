// Fuzz target: the param.asc reader against a reference reading of the same
// bytes. Both must agree on whether the file is accepted, on the four values,
// and on the rule a rejected file breaks.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "FuzzCheck.h"
#include "FuzzScratchFile.h"
#include "base/QuarloError.h"
#include "runfiles/RunParameters.h"

namespace {

using quarlo::RunParameters;
using quarlo::fuzz::Finding;

// What the reference makes of a file: the values, or the phrase of the
// rule the reader's message must name.
struct Verdict {
  std::optional<RunParameters> values;
  const char* rule = nullptr;
};

bool IsCSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Four decimal integers, each a whole token: white space, an optional sign,
// at least one digit, then white space or the end; the value must fit 32 bits.
Verdict ReadReference(std::span<const uint8_t> b) {
  constexpr int64_t kOver = int64_t{1} << 32;
  int64_t v[4] = {};
  size_t i = 0;
  for (int k = 0; k < 4; ++k) {
    while (i < b.size() && IsCSpace(b[i])) ++i;
    bool negative = false;
    bool sign = false;
    if (i < b.size() && (b[i] == '+' || b[i] == '-')) {
      negative = b[i] == '-';
      sign = true;
      ++i;
    }
    const size_t digitsStart = i;
    int64_t magnitude = 0;
    for (; i < b.size() && b[i] >= '0' && b[i] <= '9'; ++i) {
      magnitude = magnitude * 10 + (b[i] - '0');
      if (magnitude > kOver) magnitude = kOver;
    }
    if (i == digitsStart) return {std::nullopt, i == b.size() && !sign ? "four are needed" : "is not an integer"};
    // The number is the whole token: anything glued to it makes it none.
    if (i < b.size() && !IsCSpace(b[i])) return {std::nullopt, "is not an integer"};
    v[k] = negative ? -magnitude : magnitude;
    if (v[k] < INT32_MIN || v[k] > INT32_MAX) return {std::nullopt, "does not fit a 32-bit integer"};
  }
  const int64_t width = v[0], height = v[1], levels = v[2], budget = v[3];
  if (levels < 1 || levels > 15) return {std::nullopt, "levels"};
  const int64_t unit = int64_t{1} << (levels + 1);
  for (const int64_t side : {width, height}) {
    if (side < 1 || side > 8191) return {std::nullopt, "is outside 1..8191"};
    if (side % unit != 0) return {std::nullopt, "is not a multiple of 2^(L+1)"};
  }
  if (budget < 0) return {std::nullopt, "is negative"};
  return {RunParameters{static_cast<int>(width), static_cast<int>(height), static_cast<int>(levels),
                        static_cast<int>(budget)},
          nullptr};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quarlo::fuzz::ScratchFile scratch("param.asc");
  const std::span<const uint8_t> bytes(data, size);
  const std::string& path = scratch.Write(bytes);
  const Verdict expected = ReadReference(bytes);
  try {
    const RunParameters p = quarlo::ReadRunParameters(path);
    if (!expected.values) Finding(std::string("accepted a file the reference rejects for '") + expected.rule + "'");
    const RunParameters& e = *expected.values;
    if (p.width != e.width || p.height != e.height || p.levels != e.levels || p.budget != e.budget) {
      Finding("values differ from the reference: " + std::to_string(p.width) + " " + std::to_string(p.height) + " " +
              std::to_string(p.levels) + " " + std::to_string(p.budget));
    }
  } catch (const quarlo::QuarloError& error) {
    const std::string message = error.what();
    quarlo::fuzz::ExpectOneLineMessage(message, "param.asc");
    if (message.rfind(path + ": ", 0) != 0) Finding("message does not name the file: " + message);
    if (expected.values) Finding("rejected a file the reference accepts: " + message);
    if (message.find(expected.rule) == std::string::npos) {
      Finding(std::string("message does not name the rule '") + expected.rule + "': " + message);
    }
    // "... is not an integer (found 'TEXT')": a message cut short (by a NUL
    // taken from the file) loses its end.
    if (std::string(expected.rule) == "is not an integer" && !message.ends_with("')")) {
      Finding("message cut short: " + message);
    }
  }
  return 0;
}
