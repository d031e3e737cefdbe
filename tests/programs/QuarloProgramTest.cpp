// End-to-end runs of the quarlo program: exit statuses, exact standard
// output, the error line, and which files a run leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "app/HeaderFields.h"
#include "programs/EncodeCommandLine.h"
#include "support/BitRecorder.h"
#include "support/ProgramRun.h"
#include "support/PyramidImage.h"
#include "support/ScratchFolder.h"

namespace quarlo {
namespace {

using test::BitString;
using test::ChildSetting;
using test::HeaderFields;
using test::ProgramRun;
using test::ReadHeaderFields;
using test::ScratchFolder;

// These strings are the program's standard output in the order it appears, so a test builds its
// exact expectation by joining them up to the point where a run stops. A run refused over
// param.asc has printed kStart alone, one refused over inp.dat has also printed kEcho, and a usage
// error comes before either.
const std::string kStart = "Quarlo: \n Encode:\n";
const std::string kEcho = "64 x 64 L=2 Budget=500\n";
const std::string kCountPrompt = "Number of quality layers (1-8): ";
const std::string kCoefPrompt = "Percentage of coef budget for each level (eg 30 10 60 ): ";
// Joined from the two constants above, which must stay defined before it: namespace-scope strings
// in one file are initialised in order of definition, and an earlier place would join strings not
// yet constructed.
const std::string kPrompts = kCountPrompt + kCoefPrompt + "Percentage of bit budget for each level (eg 20 10 70 ): ";
// Answers for two layers: the count, then one percentage per layer for the coefficients (50 50)
// and for the bits (40 60).
const std::string kAnswers = "2\n50 50\n40 60\n";

// W x H little-endian floats of a pseudo-random coefficient image, with
// larger values in the top-left corner where the approximation lies.
std::vector<uint8_t> CoefficientBytes(int width, int height, uint32_t seed) {
  // Filled row by row, so the value for column x of row y ends up at index y * width + x, the
  // index that WithFloat takes.
  std::vector<float> values;
  values.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  uint32_t state = seed;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The unsigned product wraps modulo 2^32, which is well defined, so one seed gives the same
      // frame on every run.
      state = state * 1664525u + 1013904223u;
      // Dropping 8 bits leaves a 24-bit number, which a float holds exactly; dividing by 2^24 =
      // 16777216 gives [0, 1) before the shift.
      const float unit = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;  // [-0.5, 0.5)
      // For a 64 x 64 frame the corner is 8 x 8. Its values lie in [-1000, 1000), the others in
      // [-30, 30), so the corner sets the frame's largest magnitude.
      const bool corner = x < width / 8 && y < height / 8;
      values.push_back(unit * (corner ? 2000.0f : 60.0f));
    }
  }
  return test::FloatBytes(values);
}

// bytes with the float at index (row-major) replaced by value.
std::vector<uint8_t> WithFloat(std::vector<uint8_t> bytes, size_t index, float value) {
  // The vector is taken by value, so the caller's bytes stay as they were. Index counts floats,
  // not bytes: index 32 replaces bytes 128 to 131. An index past the end makes at() throw instead
  // of writing outside the frame.
  const std::vector<uint8_t> replaced = test::FloatBytes({value});
  for (size_t k = 0; k < 4; ++k) bytes.at(4 * index + k) = replaced[k];
  return bytes;
}

// All tests here start the program through this function, with the scratch folder as the place
// where it looks for param.asc and inp.dat. Input defaults to empty, which suits the runs that ask
// no questions.
ProgramRun RunQuarlo(const ScratchFolder& folder, const std::vector<std::string>& args, const std::string& input = "",
                     const ChildSetting& setting = {}) {
  return test::RunProgram("quarlo", args, folder.Path(), input, setting);
}

using Setup = std::function<void(const ScratchFolder&)>;

// param.asc with the given text and a 64 x 64 inp.dat (two levels).
Setup Files(const std::string& param, const std::vector<uint8_t>& input = CoefficientBytes(64, 64, 7)) {
  // Captures by copy because the setup outlives the arguments: kGood is built at program start and
  // called much later, when references to the temporary text and bytes would dangle.
  return [=](const ScratchFolder& f) {
    f.Write("param.asc", param);
    f.Write("inp.dat", input);
  };
}

// Chains two setups into one. The order matters to its users: first writes the valid files, and
// more then removes, replaces or locks something. Both are captured by copy, so the result can be
// stored in a case table.
Setup Then(Setup first, std::function<void(const ScratchFolder&)> more) {
  return [=](const ScratchFolder& f) {
    first(f);
    more(f);
  };
}

// The valid baseline that other cases spoil in one respect. Its text must agree with kEcho, which
// repeats the same size, levels and budget.
const Setup kGood = Files("64 64 2 500");

// The first coefficient of band 1 of level 0 lies at file column 32, row 0.
constexpr size_t kBandOneStart = 32;

// One row of the failure table, filled by position, so a new field belongs at the end with a
// default, as setting has. Each string in errHas is searched for separately, in any order, while
// out must match in full.
struct FailureCase {
  const char* name;
  std::vector<std::string> args;
  Setup setup;
  std::string input;
  int status;
  std::string out;                  // standard output, exact
  std::vector<std::string> errHas;  // parts of the one error line
  ChildSetting setting = {};
};

// Every run that fails: the earlier comp.dat and _temp.in.txt stay as they
// were, no temporary is left, the error is one line naming the problem.
TEST(QuarloProgramTest, FailedRunsLeaveEarlierFilesAndSayWhy) {
  // The status tells what was refused: 255 param.asc, 2 the command line, 3 inp.dat, 4 the
  // dialogue, 5 an output file, 6 a frame the coder cannot express. Several values sit just past a
  // limit: 2147483648 is 2^31, one more than a signed 32-bit integer holds, and 70000 lies above
  // 2^16 = 65536, while 4 bits reach exponent 15. Index 64 * 40 + 3 is row 40, column 3 of the
  // file; band 2 starts at row 32, hence row 8 in the message.
  const FailureCase cases[] = {
      {"no param.asc", {}, [](const ScratchFolder&) {}, "", 255, kStart, {"param.asc", "cannot open"}},
      {"param.asc a folder",
       {},
       [](const ScratchFolder& f) { std::filesystem::create_directory(f.Path() / "param.asc"); },
       "",
       255,
       kStart,
       {"param.asc", "is not a regular file"}},
      {"empty param.asc", {}, Files(""), "", 255, kStart, {"param.asc", "holds 0 integers, four are needed"}},
      {"three values", {}, Files("64 64\n2\n"), "", 255, kStart, {"param.asc", "holds 3 integers"}},
      {"non-number", {}, Files("64 six4 2 500"), "", 255, kStart, {"param.asc", "height is not an integer", "six4"}},
      {"sign alone", {}, Files("64 64 2 - 500"), "", 255, kStart, {"param.asc", "budget is not an integer"}},
      {"width not a multiple",
       {},
       Files("100 64 3 500"),
       "",
       255,
       kStart,
       {"param.asc: width 100 is not a multiple of 2^(L+1) = 16"}},
      {"height not a multiple",
       {},
       Files("64 36 2 500"),
       "",
       255,
       kStart,
       {"param.asc: height 36 is not a multiple of 2^(L+1) = 8"}},
      {"width zero", {}, Files("0 64 2 500"), "", 255, kStart, {"param.asc: width 0 is outside 1..8191"}},
      {"height too large", {}, Files("64 8192 2 500"), "", 255, kStart, {"param.asc: height 8192 is outside 1..8191"}},
      {"no levels", {}, Files("64 64 0 500"), "", 255, kStart, {"param.asc: levels 0 is outside 1..15"}},
      {"too many levels", {}, Files("64 64 16 500"), "", 255, kStart, {"param.asc: levels 16 is outside 1..15"}},
      {"negative budget", {}, Files("64 64 2 -1"), "", 255, kStart, {"param.asc: budget -1 is negative"}},
      {"budget beyond 32 bits",
       {},
       Files("64 64 2 2147483648"),
       "",
       255,
       kStart,
       {"param.asc: budget 2147483648 does not fit a 32-bit integer"}},
      {"no inp.dat",
       {},
       Then(kGood, [](const ScratchFolder& f) { std::filesystem::remove(f.Path() / "inp.dat"); }),
       "",
       3,
       kStart + kEcho,
       {"inp.dat", "No such file"}},
      {"short inp.dat",
       {},
       Files("64 64 2 500", std::vector<uint8_t>(1000, 0)),
       "",
       3,
       kStart + kEcho,
       {"inp.dat", "1000", "16384"}},
      {"NaN coefficient",
       {},
       Files("64 64 2 500",
             WithFloat(CoefficientBytes(64, 64, 7), kBandOneStart, std::numeric_limits<float>::quiet_NaN())),
       "",
       3,
       kStart + kEcho,
       {"inp.dat: coefficient nan at level 0, band 1, column 0, row 0", "below 2^31"}},
      {"coefficient of 2^31",
       {},
       Files("64 64 2 500", WithFloat(CoefficientBytes(64, 64, 7), 64 * 40 + 3, -2147483648.0f)),
       "",
       3,
       kStart + kEcho,
       {"inp.dat: coefficient -2147483648 at level 0, band 2, column 3, row 8", "below 2^31"}},
      {"unwritable folder",
       {},
       Then(kGood,
            [](const ScratchFolder& f) {
              using std::filesystem::perms;
              // Creating an entry needs write permission on the folder itself. This comes after
              // kGood has written its files, and clears just the write bits so that the folder can
              // still be read and compared. The case runs unprivileged because root is not held
              // back by permission bits.
              std::filesystem::permissions(f.Path(), perms::owner_write | perms::group_write | perms::others_write,
                                           std::filesystem::perm_options::remove);
            }),
       "",
       5,
       kStart + kEcho,
       {"comp.dat", "Permission denied"},
       {.asUnprivileged = true}},
      {"comp.dat a folder",
       {},
       Then(kGood,
            [](const ScratchFolder& f) {
              // The test loop has already written a plain comp.dat, and a directory cannot be
              // created over an existing file, so the name is freed first.
              std::filesystem::remove(f.Path() / "comp.dat");
              std::filesystem::create_directory(f.Path() / "comp.dat");
            }),
       "",
       5,
       kStart + kEcho,
       {"comp.dat", "directory"}},
      {"_temp.in.txt a folder",
       {},
       Then(kGood,
            [](const ScratchFolder& f) {
              // Here the dump is the output that cannot be written, yet the comparison after the
              // run also covers comp.dat: the earlier stream must survive a failure that concerns
              // the other file.
              std::filesystem::remove(f.Path() / "_temp.in.txt");
              std::filesystem::create_directory(f.Path() / "_temp.in.txt");
            }),
       "",
       5,
       kStart + kEcho,
       {"_temp.in.txt", "directory"}},
      {"unknown option", {"--bogus"}, kGood, "", 2, "", {"unknown option '--bogus'", "usage: quarlo"}},
      {"stray argument", {"inp.dat"}, kGood, "", 2, "", {"unexpected argument 'inp.dat'", "usage: quarlo"}},
      {"kind without coder", {"--kind", "2"}, kGood, "", 2, "", {"coder kind '2'", "usage: quarlo"}},
      {"kind without value", {"--kind"}, kGood, "", 2, "", {"'--kind' needs a value", "usage: quarlo"}},
      {"layer count out of range",
       {"--kind", "7"},
       kGood,
       "9\n",
       4,
       kStart + kEcho + kCountPrompt,
       {"number of quality layers '9'", "outside 1..8"}},
      {"input ends in the dialogue",
       {"--kind", "6"},
       kGood,
       "2\n50 50\n40",
       4,
       kStart + kEcho + kPrompts,
       {"standard input ended before bit budget percentage of layer 2"}},
      {"percentage out of range",
       {"--kind=6"},
       kGood,
       "2 50 150",
       4,
       kStart + kEcho + kCountPrompt + kCoefPrompt,
       {"coefficient budget percentage of layer 2 '150'", "outside 0..100"}},
      // The kind-6 stream gives each layer's first exponent only 4 bits.
      {"layer exponent beyond its field",
       {"--kind", "6"},
       Files("64 64 2 500", WithFloat(CoefficientBytes(64, 64, 7), 0, 70000.0f)),
       "1 100 100",
       6,
       kStart + kEcho + kPrompts,
       {"coder kind 6: layer 0 starts at 2^16"}},
  };
  // The checks in the loop are EXPECTs, so one failing case does not hide the results of those
  // after it.
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder folder;
    // Written before the setup runs, because some setups remove these files and put a folder in
    // their place.
    folder.Write("comp.dat", "earlier stream");
    folder.Write("_temp.in.txt", "earlier dump");
    c.setup(folder);
    // Taken after the setup and before the run, so any difference found at the end was made by the
    // program.
    const std::map<std::string, std::string> before = folder.Entries();
    const ProgramRun run = RunQuarlo(folder, c.args, c.input, c.setting);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_TRUE(run.err.starts_with("quarlo: ")) << run.err;
    // The first newline must also be the last character. Empty text would pass this check, since
    // find gives npos and 0 - 1 wraps to the same value; the prefix check above is what rejects
    // it.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    for (const std::string& part : c.errHas) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
    // Comparing whole maps catches a changed file, a missing one and a leftover temporary alike.
    EXPECT_EQ(folder.Entries(), before);
  }
}

// The folder holds valid input on purpose: if the program went on to encode, it would succeed and
// leave outputs, which the count of two entries, param.asc and inp.dat, would reveal.
TEST(QuarloProgramTest, HelpAndVersionAnswerWithoutRunning) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"--help"}, kEncodeHelpText},
      {{"--kind", "0", "--help"}, kEncodeHelpText},
      {{"--version"}, std::string("quarlo ") + QUARLO_VERSION + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const ScratchFolder folder;
    Files("64 64 2 500")(folder);
    const ProgramRun run = RunQuarlo(folder, c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folder.Entries().size(), 2u) << "nothing created";
  }
}

// Kind is the coder number expected in the stream header, which the default case needs as it names
// none on the command line. Kinds 6 and 7 print more after the dialogue, so for them just the
// start of the output is compared.
struct SuccessCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  uint32_t kind;
  std::string outStart;  // standard output starts with this
  bool outIsExact;       // and holds nothing else
};

// A good run replaces the earlier outputs with one length-prefixed chunk whose
// header describes the frame, and the dump of the frame as loaded.
TEST(QuarloProgramTest, GoodRunsWriteStreamAndDump) {
  const SuccessCase cases[] = {
      {"default coder", {}, "", 1, kStart + kEcho, true},
      {"kind 1", {"--kind", "1"}, "", 1, kStart + kEcho, true},
      {"kind 0", {"--kind", "0"}, "", 0, kStart + kEcho, true},
      {"kind 6", {"--kind", "6"}, kAnswers, 6, kStart + kEcho + kPrompts + "\n", false},
      {"kind 7", {"--kind=7"}, kAnswers, 7, kStart + kEcho + kPrompts + "\n", false},
  };
  for (const SuccessCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder folder;
    // Old contents under both output names, so the run has to replace files and not merely create
    // them.
    folder.Write("comp.dat", "earlier stream");
    folder.Write("_temp.in.txt", "earlier dump");
    kGood(folder);
    const ProgramRun run = RunQuarlo(folder, c.args, c.input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    if (c.outIsExact) {
      EXPECT_EQ(run.out, c.outStart);
    } else {
      EXPECT_TRUE(run.out.starts_with(c.outStart)) << run.out;
    }
    const std::map<std::string, std::string> files = folder.Entries();
    ASSERT_EQ(files.size(), 4u) << "param.asc, inp.dat, comp.dat, _temp.in.txt and nothing else";
    const std::string& chunk = files.at("comp.dat");
    // Stops here if the chunk is too short, because the lines below index its first four bytes and
    // subtract from its size.
    ASSERT_GE(chunk.size(), 4u + 12u);
    uint32_t n = 0;
    // Reads the length prefix as little-endian by going from byte 3 down to byte 0: F4 01 00 00
    // gives 0x1F4 = 500. The cast to uint8_t keeps a byte such as F4 from being sign-extended and
    // setting the upper bits. The prefix does not count its own four bytes.
    for (int k = 3; k >= 0; --k) n = n << 8 | static_cast<uint8_t>(chunk[static_cast<size_t>(k)]);
    EXPECT_EQ(n + 4u, chunk.size());
    EXPECT_EQ(chunk.substr(chunk.size() - 2), std::string(2, '\0'));
    const std::string payload = BitString(reinterpret_cast<const uint8_t*>(chunk.data()) + 4, chunk.size() - 4);
    // The 9 expected below follows from the frame: its largest magnitude lies between 2^9 = 512
    // and 2^10 = 1024. A different seed or scale in CoefficientBytes can change it.
    const HeaderFields header = ReadHeaderFields(payload);
    // The largest magnitude of the generated frame is just below 1000.
    EXPECT_EQ(header, (HeaderFields{64, 64, 2, 18, 0, 9, c.kind}));
    EXPECT_TRUE(files.at("_temp.in.txt").starts_with("L=2 W=64 H=64 Mean=0.000000\n\nBand 0\n"));
    // The word struct is required, since stat is also the name of the function called on the next
    // line.
    struct stat st {};
    ASSERT_EQ(stat((folder.Path() / "comp.dat").c_str(), &st), 0);
    // A plain create asks for 0666, and umask 022 takes away group and other write, leaving 0644.
    // An output that kept a private mode such as 0600 would fail here.
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "as a plain create under umask 022";
  }
}

// Runs that must give the same outputs byte for byte.
TEST(QuarloProgramTest, EquivalentRunsWriteTheSameFiles) {
  // One frame serves both sides of each comparison, so a difference in the outputs can come just
  // from the parameter text or the arguments.
  const std::vector<uint8_t> frame = CoefficientBytes(512, 512, 11);
  struct Case {
    const char* name;
    std::string paramA, paramB;
    std::vector<std::string> argsA, argsB;
  };
  // The pairs pin down how param.asc is read: any blanks or line breaks separate the numbers, and
  // text after the fourth is ignored.
  const Case cases[] = {
      {"four lines or one", "512\n512\n4\n20000\n", "512 512 4 20000", {}, {}},
      {"blank lines, tabs, trailing text", "512 512 4 20000", "\n\n 512\t512\n\n4   20000  ignored 1 2 3", {}, {}},
      {"kind 1 is the default", "512 512 4 20000", "512 512 4 20000", {"--kind", "1"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder a;
    const ScratchFolder b;
    Files(c.paramA, frame)(a);
    Files(c.paramB, frame)(b);
    const ProgramRun runA = RunQuarlo(a, c.argsA);
    const ProgramRun runB = RunQuarlo(b, c.argsB);
    EXPECT_EQ(runA.status, 0);
    EXPECT_EQ(runB.status, 0);
    EXPECT_EQ(runA.out, kStart + "512 x 512 L=4 Budget=20000\n");
    // Output A was checked against the exact text above, so equality settles B as well.
    EXPECT_EQ(runB.out, runA.out);
    EXPECT_EQ(a.Read("comp.dat"), b.Read("comp.dat"));
    EXPECT_EQ(a.Read("_temp.in.txt"), b.Read("_temp.in.txt"));
    // The budget bounds the stream: 20000 bytes of data after a 10-byte header.
    EXPECT_LE(a.Read("comp.dat").size(), 4u + 10u + 20000u + 2u + 3u + 2u);
  }
}

// --no-dump writes the same stream and leaves any earlier dump as it was.
TEST(QuarloProgramTest, NoDumpWritesTheStreamOnly) {
  const std::vector<uint8_t> frame = CoefficientBytes(64, 64, 12);
  const ScratchFolder with;
  const ScratchFolder without;
  Files("64 64 2 500", frame)(with);
  Files("64 64 2 500", frame)(without);
  // Put in one folder alone, as a marker: a run that wrote or removed the dump despite the option
  // would change this text.
  without.Write("_temp.in.txt", "earlier dump");
  const ProgramRun runWith = RunQuarlo(with, {});
  const ProgramRun runWithout = RunQuarlo(without, {"--no-dump"});
  ASSERT_EQ(runWith.status, 0);
  ASSERT_EQ(runWithout.status, 0);
  EXPECT_EQ(runWithout.out, runWith.out);
  EXPECT_EQ(runWithout.err, "");
  EXPECT_EQ(without.Read("comp.dat"), with.Read("comp.dat"));
  EXPECT_EQ(without.Read("_temp.in.txt"), "earlier dump");
  EXPECT_EQ(without.Entries().size(), 4u) << "param.asc, inp.dat, comp.dat, the earlier dump";
  // Runs last, after the folder has been checked, and looks at the error text alone.
  EXPECT_EQ(RunQuarlo(without, {"--no-dump=yes"}).err,
            "quarlo: option '--no-dump' takes no value; " + std::string(kEncodeUsageLine) + "\n");
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro tested above when building with the address sanitizer, which reserves far
// more address space than the memory test allows.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The size passes all checks on param.asc: 8160 = 255 * 32 is a multiple of 2^(4+1) and below
// 8192. Its coefficients need 8160 * 8160 * 4 = 266342400 bytes, about twice the limit of 128 *
// 2^20 = 134217728. No inp.dat is written; status 7 instead of 3 shows that memory runs out before
// the missing file is noticed.
TEST(QuarloProgramTest, OutOfMemoryIsReported) {
  if (kSanitized) GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
  const ScratchFolder folder;
  folder.Write("param.asc", "8160 8160 4 100");  // bands of 266 MB
  const std::map<std::string, std::string> before = folder.Entries();
  const ProgramRun run = RunQuarlo(folder, {}, "", {.addressLimit = 128u << 20});
  EXPECT_EQ(run.status, 7);
  EXPECT_EQ(run.out, kStart + "8160 x 8160 L=4 Budget=100\n");
  EXPECT_EQ(run.err, "quarlo: out of memory\n");
  EXPECT_EQ(folder.Entries(), before);
}

}  // namespace
}  // namespace quarlo
