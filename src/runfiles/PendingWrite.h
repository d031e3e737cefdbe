// An output written in one piece: through a CPendingFile, so that a failed
// write leaves neither a partial file nor a damaged earlier result.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace quarlo {

// Fills an open file; name is what its errors call the file (the target).
using FileWriter = std::function<void(std::FILE* file, const std::string& name)>;

// Creates a temporary beside target, lets write fill it and moves it over
// target. Throws QuarloError (usage) when target is one of inputs, the files
// the run reads; (output failed) naming target when it cannot be created,
// written or moved; whatever write throws passes through, and the temporary
// is removed either way.
void WritePendingFile(const std::string& target, const std::vector<std::string>& inputs, const FileWriter& write);

}  // namespace quarlo
