// The whole image file: header, coded stream, CRC-32 of the stream. A file
// may come cut short (a transfer that stopped); what it still holds of the
// stream is a valid prefix of it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "container/QrlHeader.h"

namespace quarlo {

struct QrlFileView {
  enum class State {
    kWhole,    // every byte there and the stream's CRC matches
    kCut,      // the file ends before the stream's CRC: the stream present is a prefix
    kDamaged,  // whole, but the stream's CRC does not match, or bytes follow it
  };

  QrlHeader header;
  std::span<const uint8_t> stream;  // the stream bytes the file holds
  State state = State::kWhole;
  uint64_t fileSize = 0;
  // Empty for a whole file; otherwise one phrase saying what is wrong:
  // "cut at N of M bytes", or why the file is damaged.
  std::string problem;
};

// Reads the header (refusing a bad one: QuarloError from ParseQrlHeader) and
// sees how much of the stream is there. The view refers into file.
QrlFileView ParseQrlFile(std::span<const uint8_t> file, const std::string& name);

// header (its stream length set from stream), stream and the stream's CRC.
std::vector<uint8_t> AssembleQrlFile(QrlHeader header, std::span<const uint8_t> stream);

}  // namespace quarlo
