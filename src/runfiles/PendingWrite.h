// Outputs written in one piece: through a CPendingFile each, so that a failed
// write leaves neither a partial file nor a damaged earlier result.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace quarlo {

// Fills an open file; name is what its errors call the file (the target).
using FileWriter = std::function<void(std::FILE* file, const std::string& name)>;

struct PendingOutput {
  std::string target;
  FileWriter write;
};

// Writes each output, in order, into a temporary beside its target; once
// all are written and every target is checked replaceable, moves them into
// place in order, the signals held until the last is there. So a failed
// write or check leaves every earlier output as it was; only a failed move
// leaves the ones before it moved. Throws QuarloError (usage) when a target
// is one of inputs, the files the run reads; (output failed) naming the
// target when it cannot be created, written or moved; whatever a writer
// throws passes through. The temporaries are removed either way.
void WritePendingFiles(const std::vector<PendingOutput>& outputs, const std::vector<std::string>& inputs);

// The same for one output.
void WritePendingFile(const std::string& target, const std::vector<std::string>& inputs, const FileWriter& write);

}  // namespace quarlo
