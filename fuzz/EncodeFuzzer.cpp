// Fuzz target: the whole encoder in memory. The input draws a coder kind (bit
// 3 of the selector: kind 8, else its low bits pick 0, 1, 6 or 7), a
// budget, the dialogue's answers (well formed, or raw bytes) and a small
// frame whose values may be anything. The run checks the frame as the
// program does, then encodes it twice: both runs must end alike, with a
// stream whose header describes the frame, or with the one library error
// the case allows.
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzFrame.h"
#include "FuzzInput.h"
#include "FuzzLayers.h"
#include "FuzzMemFile.h"
#include "app/CImageEnc.h"
#include "base/QuarloError.h"
#include "bitio/COutBitBuffer.h"
#include "frame/CFrameRawY.h"

namespace {

using quarlo::fuzz::Expect;
using quarlo::fuzz::Finding;
using quarlo::fuzz::FuzzFrame;
using quarlo::fuzz::FuzzInput;

struct EncodeCase {
  int kind = 1;
  int budget = 0;
  bool rawAnswers = false;  // the answers are arbitrary bytes, not drawn layers
  std::string answers;
  FuzzFrame frame;
};

int DrawBudget(FuzzInput& input) {
  switch (input.Byte() % 4) {
    case 0:
      return input.Byte();
    case 1:
      return input.Range(0, 65535);
    case 2:
      return INT32_MAX;
    default:
      return static_cast<int>(input.Word32() & 0x7fffffff);
  }
}

EncodeCase DrawCase(FuzzInput& input) {
  static const int kKinds[] = {0, 1, 6, 7};
  EncodeCase c;
  const uint8_t selector = input.Byte();
  c.kind = (selector & 8) != 0 ? 8 : kKinds[selector % 4];
  c.rawAnswers = (selector & 0x80) != 0;
  c.budget = DrawBudget(input);
  if (quarlo::HasLayerFields(c.kind)) {
    if (c.rawAnswers) {
      for (int n = input.Range(0, 63); n > 0; --n) c.answers += static_cast<char>(input.Byte());
    } else {
      c.answers = quarlo::fuzz::AnswerText(quarlo::fuzz::DrawLayers(input));
    }
  }
  c.frame = quarlo::fuzz::DrawFrame(input, quarlo::fuzz::ValueSet::kAny);
  return c;
}

struct Outcome {
  std::string error;  // the library error's message, or empty
  int returned = 0;
  std::vector<uint8_t> payload;
  std::string console;
  std::vector<float> frameAfter;  // the framelet coders overwrite the frame

  bool operator==(const Outcome&) const = default;
};

Outcome EncodeOnce(const EncodeCase& c) {
  Outcome out;
  const auto frame = c.frame.Build();
  quarlo::COutBitBuffer sink;
  quarlo::CFrameRawY raw(static_cast<uint32_t>(c.frame.width), static_cast<uint32_t>(c.frame.height));
  const std::span<const uint8_t> answers(reinterpret_cast<const uint8_t*>(c.answers.data()), c.answers.size());
  quarlo::fuzz::MemoryInput input(answers);
  quarlo::fuzz::MemoryOutput console;
  quarlo::CImageEnc encoder(sink, raw, input.get(), console.get());
  try {
    out.returned = encoder.Encode(c.budget, *frame, c.kind);
    out.payload = sink.FinishPayload();
  } catch (const quarlo::QuarloError& error) {
    out.error = error.what();
  }
  out.console = console.Text();
  out.frameAfter.resize(c.frame.values.size());
  frame->CopyTo(out.frameAfter.data(), static_cast<int32_t>(out.frameAfter.size() * sizeof(float)));
  return out;
}

float LargestMagnitude(const FuzzFrame& frame) {
  float largest = 0.0f;
  for (const float v : frame.values) largest = std::fmax(largest, std::fabs(v));
  return largest;
}

// Most significant bit first, as the header is coded.
class HeaderBits final {
 public:
  explicit HeaderBits(const std::vector<uint8_t>& bytesIn) : bytes(bytesIn) {}
  uint32_t Take(int n) {
    uint32_t value = 0;
    for (int i = 0; i < n; ++i, ++pos) {
      Expect(pos / 8 < bytes.size(), "the payload is shorter than its header");
      value = value << 1 | ((bytes[pos / 8] >> (7 - pos % 8)) & 1u);
    }
    return value;
  }

 private:
  const std::vector<uint8_t>& bytes;
  size_t pos = 0;
};

void ExpectHeader(const EncodeCase& c, const Outcome& out) {
  HeaderBits bits(out.payload);
  Expect(bits.Take(13) == static_cast<uint32_t>(c.frame.width), "header width");
  Expect(bits.Take(13) == static_cast<uint32_t>(c.frame.height), "header height");
  Expect(bits.Take(4) == static_cast<uint32_t>(c.frame.levels), "header level count");
  Expect(bits.Take(7) == 18, "header tag");
  Expect(bits.Take(32) == 0, "header mean");
  // Kind 8 starts from the largest rounded magnitude, the others from the
  // truncated one.
  const float largest = LargestMagnitude(c.frame);
  const auto truncated = static_cast<uint32_t>(c.kind == 8 ? std::floor(static_cast<double>(largest) + 0.5) : largest);
  const uint32_t exponent = truncated < 2 ? 0 : static_cast<uint32_t>(std::bit_width(truncated) - 1);
  Expect(bits.Take(5) == exponent, "header exponent");
  Expect(bits.Take(4) == static_cast<uint32_t>(c.kind), "header kind");
}

// The errors a run may end with: a dialogue error for raw answers, and the
// kind-6 refusal of a frame whose layer exponent does not fit its field.
void ExpectAllowedError(const EncodeCase& c, const std::string& error) {
  quarlo::fuzz::ExpectOneLineMessage(error, "encoder");
  if (c.rawAnswers && error.rfind("quality layers: ", 0) == 0) return;
  if (c.kind == 6 && LargestMagnitude(c.frame) >= 65536.0f &&
      error.find("the layer exponent field holds at most 15") != std::string::npos) {
    return;
  }
  Finding("unexpected error for coder kind " + std::to_string(c.kind) + ": " + error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const EncodeCase c = DrawCase(input);
  // As the program does: the coefficient check first, the coders only see
  // frames that pass it.
  const bool unusable = c.frame.HasUnusableValue();
  try {
    c.frame.Build()->CheckCoefficients();
  } catch (const quarlo::QuarloError& error) {
    Expect(unusable, "the coefficient check refused a usable frame");
    return 0;
  }
  Expect(!unusable, "the coefficient check passed an unusable value");

  const Outcome first = EncodeOnce(c);
  if (!(EncodeOnce(c) == first)) Finding("two runs of coder kind " + std::to_string(c.kind) + " differ");
  if (first.error.empty()) {
    ExpectHeader(c, first);
  } else {
    ExpectAllowedError(c, first.error);
  }
  return 0;
}
