// A C stream that swallows what is written to it, for the coders' progress
// lines, which the library must not print.
#pragma once

#include "base/FileHandle.h"

namespace quarlo {

// Throws QuarloError when the stream cannot be made.
FileHandle OpenDiscardStream();

}  // namespace quarlo
