// The quarlo-decode program run as users run it, in a fresh folder per case:
// exit statuses, the summary line, the error lines and the files left.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "decoder/DecodeFixture.h"

namespace quarlo {
namespace {

namespace fs = std::filesystem;
using decode_testing::Decode;
using decode_testing::Encode;
using decode_testing::Layers;
using decode_testing::MakeFrame;
using decode_testing::Shape;

// Runs the built quarlo-decode through the shell and checks its exit status, both output streams
// and the files it leaves. Encode makes the streams inside the test process, ChunkFile wraps them,
// and they are stored as comp.dat; Decoder then runs the program in the test's folder and returns
// an Outcome. Decode, called directly on the same payload, supplies the expected result of the
// normal run. Status 2 stands for usage errors, 3 for an unusable input and 5 for an output that
// cannot be written.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as an empty string, so an absent file and an empty one look
// alike here.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// program is started on it.
void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Puts the payload size in front as four bytes, lowest first: 300 = 0x12C becomes 2C 01 00 00. The
// file is thus four bytes longer than the payload, whose size is what the budget messages report.
std::string ChunkFile(const ChunkPayload& payload) {
  const uint32_t n = static_cast<uint32_t>(payload.bytes.size());
  std::string file;
  for (int k = 0; k < 4; ++k) file.push_back(static_cast<char>(n >> (8 * k)));
  file.append(payload.bytes.begin(), payload.bytes.end());
  return file;
}

// The folder is named by process and test, so tests running in parallel do not share files.
class DecodeProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("quarlo-decode-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a broken-off run with the same process number may have left, since tests compare
    // the complete folder listing.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // args goes to the shell unquoted, so blanks separate arguments. Standard input is /dev/null,
  // which keeps the program from waiting at a terminal. A program ended by a signal gives status
  // -1, which no test expects.
  Outcome Decoder(const std::string& args) const {
    const std::string command =
        "cd '" + dir.string() + "' && '" QUARLO_BIN_DIR "/quarlo-decode' " + args + " > .out 2> .err < /dev/null";
    const int raw = std::system(command.c_str());
    Outcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir / ".out"), ReadFile(dir / ".err")};
    // Both captures are removed once read; otherwise Files would list them among the program's
    // outputs.
    fs::remove(dir / ".out");
    fs::remove(dir / ".err");
    return r;
  }

  // The names in the folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
};

using Names = std::vector<std::string>;

TEST_F(DecodeProgram, UsageErrorsAndHelp) {
  for (const std::string args : {"--kind 1", "a b", "--bytes", "--budget x", "-o"}) {
    const Outcome r = Decoder(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_TRUE(r.out.empty()) << args;
    EXPECT_EQ(r.err.rfind("quarlo-decode: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("usage: quarlo-decode"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
  const Outcome help = Decoder("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(
      help.out.rfind("Usage: quarlo-decode [comp.dat] [-o dec.dat] [--bytes N] [--budget B] [--reconstruction R]\n", 0),
      0u);
  EXPECT_EQ(Files(), Names{});
}

TEST_F(DecodeProgram, NormalRunPrintsTheSummaryAndWritesTheLayout) {
  const auto frame = MakeFrame(32, 32, 2, Shape::kPhoto, 31);
  const ChunkPayload payload = Encode(frame, 1, 200);
  WriteFile(dir / "comp.dat", ChunkFile(payload));
  const Outcome r = Decoder("");
  ASSERT_EQ(r.status, 0) << r.err;
  const DecodeResult expected = Decode(payload);
  EXPECT_EQ(r.out, "32 x 32 L=2 kind 1: " + std::to_string(expected.bytesRead) + " bytes read, " +
                       std::to_string(expected.planesCompleted) + " bit planes completed\n");
  EXPECT_TRUE(r.err.empty()) << r.err;
  const std::string written = ReadFile(dir / "dec.dat");
  ASSERT_EQ(written.size(), 32u * 32u * 4u);
  for (size_t i = 0; i < expected.frame->Size(); ++i) {
    // Comparing bit patterns instead of values demands the exact float, lowest byte first: 1.0f,
    // which is 0x3F800000, must appear as 00 00 80 3F.
    const uint32_t bits = std::bit_cast<uint32_t>((*expected.frame)[i]);
    for (int k = 0; k < 4; ++k)
      ASSERT_EQ(static_cast<uint8_t>(written[4 * i + k]), static_cast<uint8_t>(bits >> (8 * k)));
  }
  EXPECT_EQ(Files(), (Names{"comp.dat", "dec.dat"})) << "no temporary left";
  // Another input and output, and a prefix of the stream.
  fs::create_directories(dir / "in");
  fs::rename(dir / "comp.dat", dir / "in" / "s.dat");
  const Outcome cut = Decoder("in/s.dat -o part.dat --bytes 40");
  EXPECT_EQ(cut.status, 0) << cut.err;
  EXPECT_NE(cut.out.find("32 x 32 L=2 kind 1: 40 bytes read"), std::string::npos) << cut.out;
  // Cutting the stream to 40 bytes costs precision, not size: the output still has 32 x 32 floats.
  EXPECT_EQ(ReadFile(dir / "part.dat").size(), 32u * 32u * 4u);
}

TEST_F(DecodeProgram, ParamAscBesideTheInputGivesTheBudget) {
  const auto frame = MakeFrame(32, 32, 2, Shape::kPhoto, 32);
  WriteFile(dir / "comp.dat", ChunkFile(Encode(frame, 7, 300, Layers({50, 50}, {40, 60}))));
  const Outcome without = Decoder("");
  EXPECT_EQ(without.status, 0) << without.err;
  EXPECT_NE(without.err.find("comp.dat: kind 7 with 2 layers: where layer 0 ends depends on the budget"),
            std::string::npos)
      << without.err;
  WriteFile(dir / "param.asc", "32 32 2 300\n");
  const Outcome with = Decoder("");
  EXPECT_EQ(with.status, 0) << with.err;
  EXPECT_NE(with.err.find("whole percentage 40 %"), std::string::npos) << with.err;
  EXPECT_EQ(with.err.find('\n'), with.err.size() - 1) << "one line: " << with.err;
  WriteFile(dir / "param.asc", "64 32 2 300\n");
  const Outcome mismatch = Decoder("");
  EXPECT_EQ(mismatch.status, 3);
  EXPECT_NE(mismatch.err.find("param.asc: 64 x 32 L=2 does not describe the stream's 32 x 32 L=2"), std::string::npos)
      << mismatch.err;
  // param.asc still holds the wrong width here, so success shows that the option keeps it from
  // being applied.
  EXPECT_EQ(Decoder("--budget 300").status, 0) << "--budget overrides param.asc";
}

// The zero-tree coders' payload never exceeds what its budget allows, so a
// param.asc of the run that made the stream is always taken (and said so),
// and one with a budget too small for the stream is refused with both numbers.
TEST_F(DecodeProgram, TheBudgetOfParamAscMustAllowTheStream) {
  const auto frame = MakeFrame(32, 32, 2, Shape::kPhoto, 33);
  for (const int kind : {0, 1, 8}) {
    // Steps by 1 up to 40 and by 37 from there to 373, which makes 50 budgets for each kind,
    // densest where the budget is small.
    for (int budget = 0; budget <= 400; budget += budget < 40 ? 1 : 37) {
      SCOPED_TRACE("kind " + std::to_string(kind) + ", budget " + std::to_string(budget));
      const ChunkPayload payload = Encode(frame, kind, budget);
      WriteFile(dir / "comp.dat", ChunkFile(payload));
      WriteFile(dir / "param.asc", "32 32 2 " + std::to_string(budget) + "\n");
      const Outcome own = Decoder("");
      ASSERT_EQ(own.status, 0) << own.err;
      ASSERT_EQ(own.err, "quarlo-decode: comp.dat: budget " + std::to_string(budget) + " from param.asc\n");
    }
  }
  const ChunkPayload large = Encode(frame, 1, 300);
  WriteFile(dir / "comp.dat", ChunkFile(large));
  WriteFile(dir / "param.asc", "32 32 2 100\n");
  // The limit of 116 in the message is the budget of 100 plus 16; the four length bytes of the
  // file are not counted.
  const Outcome other = Decoder("-o x.dat");
  EXPECT_EQ(other.status, 3);
  EXPECT_EQ(other.err,
            "quarlo-decode: param.asc: budget 100 allows a payload of at most 116 bytes, but comp.dat holds " +
                std::to_string(large.bytes.size()) + "; give the budget with --budget\n");
  EXPECT_FALSE(fs::exists(dir / "x.dat"));
  // The misfitting param.asc has to go, so that the next run is judged on --bytes alone.
  fs::remove(dir / "param.asc");
  const Outcome beyond = Decoder("--bytes 100000");
  EXPECT_EQ(beyond.status, 0);
  EXPECT_EQ(beyond.err, "quarlo-decode: comp.dat: --bytes 100000 is beyond the payload's " +
                            std::to_string(large.bytes.size()) + " bytes: decoding all of them\n");
  // dec.dat comes from the run with --bytes 100000, so equal files show that the excess changed
  // nothing.
  ASSERT_EQ(Decoder("-o whole.dat").status, 0);
  EXPECT_EQ(ReadFile(dir / "dec.dat"), ReadFile(dir / "whole.dat"));
}

TEST_F(DecodeProgram, FailuresLeaveNoOutputAndKeepAnEarlierOne) {
  const Outcome missing = Decoder("");
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.err.find("comp.dat: cannot be opened"), std::string::npos) << missing.err;
  // Known contents, to show that the failed decode below leaves an existing output alone.
  WriteFile(dir / "dec.dat", "earlier");
  // The explicit length keeps the zero bytes; built from the literal alone, the string would end
  // after its first byte.
  WriteFile(dir / "comp.dat", std::string("\x05\x00\x00", 3));
  const Outcome bad = Decoder("");
  EXPECT_EQ(bad.status, 3);
  EXPECT_NE(bad.err.find("comp.dat: 3 bytes; a chunk starts with a 4-byte length"), std::string::npos) << bad.err;
  EXPECT_EQ(ReadFile(dir / "dec.dat"), "earlier");
  // The stream is valid this time, so the failure has to come from the missing output folder.
  WriteFile(dir / "comp.dat", ChunkFile(Encode(MakeFrame(16, 16, 1, Shape::kUniform, 3), 0, 50)));
  const Outcome unwritable = Decoder("-o no/such/dir/dec.dat");
  EXPECT_EQ(unwritable.status, 5);
  EXPECT_NE(unwritable.err.find("no/such/dir/dec.dat"), std::string::npos) << unwritable.err;
  EXPECT_EQ(Files(), (Names{"comp.dat", "dec.dat"}));
}

}  // namespace
}  // namespace quarlo
