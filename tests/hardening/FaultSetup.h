// What the fault-injection tests share: run files of a generated frame, the
// programs run in a folder, and a folder the unprivileged user may write in
// for the cases that permission bits decide.
#pragma once

#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

namespace quarlo::hardening {

// AddressSanitizer reserves terabytes of address space and keeps shadow
// memory: limits and measures of memory mean other things under it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// param.asc "W H L budget" and an inp.dat of W x H pseudo-random values with
// a large approximation corner, the same for the same seed.
void WriteRunFiles(const test::ScratchFolder& folder, int width, int height, int levels, int budget, unsigned seed);

test::ProgramRun RunIn(const std::string& program, const test::ScratchFolder& folder,
                       const std::vector<std::string>& args = {}, const std::string& input = "");

// Hands the folder to test::UnprivilegedUser (when there is one), so that a
// program run with asUnprivileged may write there.
void GiveFolderAway(const test::ScratchFolder& folder);

}  // namespace quarlo::hardening
