// Helpers for the zero-tree coder tests: random and hand-placed pyramid
// images, scripted symbol streams coded through plain models to compare with
// what a coder wrote, and the coders' runs recorded pass by pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "entropy/ArithEncoder.h"
#include "geometry/CZeroTree.h"
#include "support/BitRecorder.h"
#include "support/PyramidImage.h"
#include "zerotree/CZeroTreeEnc.h"

namespace quarlo::test {

// Random coefficients: a third zero, the rest of geometric-like magnitude
// with fractions in eighths (so exact halves occur) and random signs.
// Magnitudes in [2^k - 1/2, 2^k) for k >= 2 are left out: there the
// refinement saturates and the closed form of the refinement no longer holds.
PyramidImage RandomImage(int width, int height, int levels, uint32_t seed, int maxExponent);

// One coefficient at image coordinates (pyramid layout).
struct Placed {
  int x, y;
  float value;
};
PyramidImage ImageWith(int width, int height, int levels, const std::vector<Placed>& values);

// What a coding run has left at some point: every emitted bit and the
// arithmetic coder's registers.
struct StreamState {
  std::string bits;
  int32_t low = 0;
  int32_t high = 0;
  int32_t pending = 0;
  bool operator==(const StreamState&) const = default;
};
StreamState Snapshot(const BitRecorder& sink, const ArithEncoder& encoder);

// Puts headerBits bits (alternating 1, 0, ...) before the coefficient data,
// so that budgets start from a non-zero byte count.
void CodeHeader(ArithEncoder& encoder, int headerBits);

enum class ZtCoder { kSpiht, kZeroTree };

// The coder of that kind for the frame's geometry, with the frame loaded.
std::unique_ptr<CZeroTreeEnc> LoadedCoder(ZtCoder kind, const CFrameDWT& frame);

// Codes a script with fresh models of one coder's set (limit 256), after the
// same header: tokens "NAME:SYMBOL" (optionally "xN" to repeat), "|" ends a
// pass (state recorded, then every model reset) and "*" moves symbol 3's
// count onto symbol 0 in D0..D3. Returns the state after each "|" and, last,
// at the end of the script.
std::vector<StreamState> ReplayScript(ZtCoder set, const std::string& script, int headerBits);

struct CoderRun {
  std::vector<StreamState> passes;  // after each complete pass pair
  StreamState end;
  int32_t result = 0;
  uint32_t bitsUsed = 0;  // at the end, before any flush
};

// Runs coder.Encode after the header and records the state after each pass,
// then calls atEachPass (when given) with the pass's threshold.
CoderRun RunCoder(CZeroTreeEnc& coder, int32_t budget, int headerBits, const ZtPassObserver& atEachPass = nullptr);

// A symbol script worked by hand for one coder on a small frame.
struct ScriptCase {
  const char* name;
  int width, height, levels;
  std::vector<Placed> values;
  // The symbols of the first passes (each ending in "|"), or of the whole
  // run when wholeRun is set.
  std::string script;
  bool wholeRun;
};
inline void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }
inline std::string CaseName(const ::testing::TestParamInfo<ScriptCase>& info) { return info.param.name; }

// Runs the coder of that kind on the case's frame after headerBits with an
// ample budget and expects the state after each pass, and at the end of a
// whole run, to be what the script codes through that coder's models.
void ExpectScriptedRun(ZtCoder kind, const ScriptCase& c, int headerBits);

// Pyramid values as loaded, level by level, to compare against after a run
// that consumes them.
std::vector<std::vector<float>> PyramidValues(const CZeroTree& tree);

}  // namespace quarlo::test
