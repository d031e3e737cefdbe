// Decodes one payload: the stream header, then the coefficient decoder of its
// kind under the stopping rules asked for. Mirror of CImageEnc.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "decoder/CDecodeLimit.h"
#include "decoder/CDecodedFrame.h"
#include "decoder/ChunkReader.h"
#include "decoder/Kind8Reconstruction.h"
#include "decoder/StreamHeader.h"

namespace quarlo {

struct DecodeOptions {
  // The budget the stream was coded with, in bytes of coefficient data; when
  // known, decoding stops exactly where a run with that budget stopped.
  std::optional<int64_t> budget;
  // Decode only the first bytes of the payload, as if it had been cut there.
  std::optional<uint64_t> bytes;
  // Where kind 8 puts a coefficient inside the interval its decisions leave.
  Kind8Reconstruction reconstruction = kDefaultKind8Reconstruction;
};

struct DecodeResult {
  StreamHeader header;
  std::unique_ptr<CDecodedFrame> frame;
  uint64_t bytesRead = 0;   // payload bytes the arithmetic decoder read
  int planesCompleted = 0;  // bit planes whose every pass was decoded
  CDecodeLimit::Reason reason = CDecodeLimit::Reason::kNone;
  // Empty when decoding went as far as the stream and the options allow;
  // otherwise one line saying where it had to stop and why.
  std::string note;
};

class CImageDec final {
 public:
  // name is the file the messages name; payload must outlive the decoder.
  CImageDec(const ChunkPayload& payloadIn, std::string nameIn) : payload(payloadIn), name(std::move(nameIn)) {}

  // Throws QuarloError naming the file for a header the encoder cannot have
  // written, a stream whose coded data cannot end where its chunk ends, or
  // options that leave no header to read. Throws std::bad_alloc when the
  // frame the header describes does not fit in memory.
  DecodeResult Decode(const DecodeOptions& options) const;

 private:
  // One decoding pass; testLimit stops it at that test point. Sets
  // secondPassAt to the test point a second pass must stop at, when this one
  // went past the end of the coded data.
  DecodeResult DecodeOnce(const StreamHeader& header, const DecodeOptions& options, uint64_t testLimit,
                          uint64_t& secondPassAt) const;

  // The payload bytes the options let the decoder read.
  std::span<const uint8_t> Readable(const DecodeOptions& options) const;

  const ChunkPayload& payload;
  std::string name;
};

}  // namespace quarlo
