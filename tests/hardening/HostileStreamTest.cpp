// Streams written to cost the decoder: a few bytes claiming the largest
// frame, a huge comp.dat, a header from another writer. Each ends quickly
// with its status and message, holding memory in proportion to the data,
// not to what the header claims.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BadInputTable.h"
#include "FaultSetup.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

namespace quarlo::hardening {
namespace {

// The decoder's own footprint (code, stacks, the chunk) stays below this,
// with the shadow of AddressSanitizer more; the largest frame's
// coefficients alone take 268 MB, its first lists 2 GB (kinds 1 and 7) or
// 142 MB (kind 8).
constexpr long kSmallKB = (kUnderAddressSanitizer ? 256L : 64L) * 1024;

// The header of the largest frame, 8188 x 8188 with one level, exponent 20,
// and a few bytes of garbage: decoding soon runs past the data.
TEST(HostileStream, FewBytesClaimingTheLargestFrameCostLittle) {
  struct Case {
    const char* fields;
    const char* message;
  };
  const Case cases[] = {
      {"8188,8188,1,18,20,0:555555",
       "quarlo-decode: comp.dat: the stream is damaged, or was coded with a smaller budget than the one given: its "
       "coded data run past the chunk's end\n"},
      {"8188,8188,1,18,20,1:555555",
       "quarlo-decode: comp.dat: the stream is damaged, or was coded with a smaller budget than the one given: its "
       "coded data run past the chunk's end\n"},
      {"8188,8188,1,18,20,6,0:a55555",
       "quarlo-decode: comp.dat: the stream is damaged, or was coded with a smaller budget than the one given: its "
       "coded data run past the chunk's end\n"},
      {"8188,8188,1,18,20,7,0:a55555",
       "quarlo-decode: comp.dat: the stream is damaged, or was coded with a smaller budget than the one given: its "
       "coded data run past the chunk's end\n"},
      {"8188,8188,1,18,20,8:555555",
       "quarlo-decode: comp.dat: the stream is damaged, or was coded with a smaller budget than the one given: its "
       "coded data run past the chunk's end\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    const test::ScratchFolder folder;
    folder.Write("comp.dat", HeaderChunk(c.fields));
    const test::ProgramRun r =
        test::RunProgram("quarlo-decode", {"--budget", "100000"}, folder.Path(), "", {.timeoutSeconds = 10});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, c.message);
    EXPECT_LT(r.maxResidentKB, kSmallKB);
    EXPECT_FALSE(folder.Exists("dec.dat"));
  }
}

// Kind 6's block flags code long runs in a few bits, so a few bytes can
// walk the whole scan of the largest frame and end as a frame of zeros: the
// scan is then walked in each pass, not listed.
TEST(HostileStream, FewKind6BytesDecodingTheLargestFrameAsZerosCostLittle) {
  const test::ScratchFolder folder;
  folder.Write("comp.dat", HeaderChunk("8188,8188,1,18,20,6,0:555555"));
  const test::ProgramRun r = test::RunProgram("quarlo-decode", {"--budget", "100000", "-o", "/dev/null"}, folder.Path(),
                                              "", {.timeoutSeconds = 10});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "8188 x 8188 L=1 kind 6: 14 bytes read, 0 bit planes completed\n");
  EXPECT_EQ(r.err, "");
  EXPECT_LT(r.maxResidentKB, kSmallKB);
}

// A sparse file of 10 GiB: refused by its size, before any of it is read.
TEST(HostileStream, HugeStreamFileIsRefusedUnread) {
  const test::ScratchFolder folder;
  const uint64_t size = uint64_t{10} << 30;
  folder.Write("comp.dat", "");
  std::filesystem::resize_file(folder.Path() / "comp.dat", size);
  const test::ProgramRun r = test::RunProgram("quarlo-decode", {}, folder.Path(), "", {.timeoutSeconds = 10});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "quarlo-decode: comp.dat: " + std::to_string(size) +
                       " bytes; a chunk holds at most 134217728 bytes of payload\n");
  EXPECT_LT(r.maxResidentKB, kSmallKB);
}

// The tag and mean fields say nothing the decoder needs: a stream from
// another writer decodes, with one warning line.
TEST(HostileStream, ForeignTagAndMeanDecodeWithAWarning) {
  struct Case {
    const char* fields;
    const char* warning;
  };
  const Case cases[] = {
      {"16,16,2,5,3,1", "quarlo-decode: comp.dat: warning: stream header tag 5 is not the encoder's 18\n"},
      {"16,16,2,18,3,1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    const test::ScratchFolder folder;
    folder.Write("comp.dat", HeaderChunk(c.fields));
    const test::ProgramRun r = test::RunProgram("quarlo-decode", {"--budget", "0"}, folder.Path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "16 x 16 L=2 kind 1: 12 bytes read, 0 bit planes completed\n");
    EXPECT_EQ(r.err, c.warning);
    EXPECT_EQ(folder.Read("dec.dat"), std::string(size_t{16} * 16 * 4, '\0'));
  }
}

}  // namespace
}  // namespace quarlo::hardening
