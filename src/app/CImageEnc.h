// Drives one encoding: the stream header, the quality-layer dialogue of the
// layered coders, the chosen coefficient coder and the end of the code.
#pragma once

#include <cstdio>

#include "app/QualityLayers.h"
#include "bitio/IOutBitStreamer.h"
#include "format/CoderKind.h"
#include "frame/CFrameDWT.h"
#include "frame/CFrameRawY.h"

namespace quarlo {

class CImageEnc final {
 public:
  // The dialogue reads its answers from input and prompts on console, where
  // the framelet coders also print their progress lines.
  CImageEnc(IOutBitStreamer& stream, CFrameRawY& rawFrame, std::FILE* input = stdin, std::FILE* console = stdout);
  virtual ~CImageEnc() = default;
  CImageEnc(const CImageEnc&) = delete;
  CImageEnc& operator=(const CImageEnc&) = delete;

  // Codes the frame with coder kind 0..15 under budget bytes of coefficient
  // data and returns the whole bytes coded. Kinds that use quality layers ask
  // for them first. The framelet coders overwrite coefficients of the frame.
  // Throws QuarloError for a kind outside 0..15, a dialogue answer the layers
  // cannot take, or a frame the chosen coder cannot represent.
  int Encode(int budget, CFrameDWT& frame, int kind);
  // The same with the quality layers already known (ignored by kinds 0, 1
  // and 8), so that a caller can tell dialogue errors from coding errors.
  int Encode(int budget, CFrameDWT& frame, int kind, const QualityLayers& layers);

 private:
  IOutBitStreamer& stream;
  [[maybe_unused]] CFrameRawY& rawFrame;  // the 8-bit frame handed over by the entry; no coder reads it
  std::FILE* input;
  std::FILE* console;
};

}  // namespace quarlo
