// Run files and folder ownership for the fault-injection tests.
#include "FaultSetup.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace quarlo::hardening {

// Generates reproducible input for a run and prepares its folder. The coefficients come from a
// 32-bit linear congruential generator started from the seed, whose unsigned overflow is well
// defined, and are stored row by row as native floats.
void WriteRunFiles(const test::ScratchFolder& folder, int width, int height, int levels, int budget, unsigned seed) {
  folder.Write("param.asc", std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(levels) + " " +
                                std::to_string(budget) + "\n");
  std::string bytes(4 * static_cast<size_t>(width) * static_cast<size_t>(height), '\0');
  uint32_t state = seed * 2654435761u + 1;
  // 1024 wide with 5 levels gives a corner of 32 x 32.
  const int corner = width >> levels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      // The top 24 bits fit a float exactly, so unit lies in [-0.5, 0.5): corner values fall in
      // 1750 to 2250, the others within 60 of zero.
      const float unit = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
      const float v = x < corner && y < corner ? 2000.0f + 500.0f * unit : 120.0f * unit;
      std::memcpy(&bytes[4 * (static_cast<size_t>(y) * width + x)], &v, 4);
    }
  }
  folder.Write("inp.dat", bytes);
}

test::ProgramRun RunIn(const std::string& program, const test::ScratchFolder& folder,
                       const std::vector<std::string>& args, const std::string& input) {
  return test::RunProgram(program, args, folder.Path(), input);
}

void GiveFolderAway(const test::ScratchFolder& folder) {
  const std::optional<uid_t> user = test::UnprivilegedUser();
  // Group -1 leaves the group as it is.
  if (user && chown(folder.Path().c_str(), *user, static_cast<gid_t>(-1)) != 0) {
    throw std::runtime_error("cannot hand " + folder.Path().string() + " over");
  }
}

}  // namespace quarlo::hardening
