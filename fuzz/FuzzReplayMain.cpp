// Runs a fuzz target's entry point over saved inputs, without libFuzzer, so
// the corpus and every saved finding replay as an ordinary test:
//   replay_TARGET PATH... [--optional PATH...]
// Each PATH is a file or a folder of files (replayed in name order). Paths
// after --optional may be missing. A finding aborts; a clean pass prints the
// number of inputs replayed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of path in name order; path itself when it is a file.
std::vector<fs::path> InputsOf(const fs::path& path) {
  if (!fs::is_directory(path)) return {path};
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  bool optional = false;
  size_t replayed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--optional") {
      optional = true;
      continue;
    }
    if (!fs::exists(arg)) {
      if (optional) continue;
      std::fprintf(stderr, "replay: %s does not exist\n", arg.c_str());
      return 2;
    }
    for (const fs::path& file : InputsOf(arg)) {
      const std::vector<uint8_t> bytes = ReadAll(file);
      std::fprintf(stderr, "replay: %s\n", file.c_str());
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
      ++replayed;
    }
  }
  if (replayed == 0) {
    std::fprintf(stderr, "replay: no inputs found\n");
    return 2;
  }
  std::printf("replayed %zu inputs\n", replayed);
  return 0;
}
