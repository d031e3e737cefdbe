// One set of command-line conventions for every program: help and version,
// options with their value after a blank or '=', and the same words for the
// same mistakes. One table of (program, arguments) -> (exit status, the
// stream written, how it starts).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

namespace quarlo {
namespace {

// Runs five programs against a table of argument lines and checks exit status, stream and leading
// text, then searches their help texts for fixed phrases. Rows builds the table: first the help
// and version rows shared by the five, then rows particular to one program. The first test walks
// it in one shared scratch folder, where no run may leave a file. Since starts is a prefix, a row
// fixes the words that matter and leaves the rest of the message open.
struct Row {
  const char* program;
  const char* arguments;
  int status;
  bool onStandardError;  // else standard output
  std::string starts;
};

// A std::string rather than the bare macro, so that it can be joined with + to the literals in
// Rows.
const std::string kVersion = QUARLO_VERSION;

std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (const char* p : {"quarlo", "quarlo-decode", "quarlo-dwt", "quarlo-psnr", "quarlo-image"}) {
    // The row keeps p, a pointer to a string literal that outlives this function; a pointer into
    // the local string would dangle after the loop step.
    const std::string program = p;
    rows.push_back({p, "-h", 0, false, "Usage: " + program + " "});
    rows.push_back({p, "--help", 0, false, "Usage: " + program + " "});
    rows.push_back({p, "--version", 0, false, program + " " + kVersion + "\n"});
  }
  // The files named here are absent from the scratch folder, so a row with status 2 also shows
  // that arguments are judged before a file is opened: 'forward a.png --no-such' must complain
  // about the option, not about a.png. A missing input gives 3 in quarlo-decode and quarlo-image,
  // but 1 in quarlo-dwt and quarlo-psnr.
  const std::vector<Row> specific = {
      // Help and version also after other arguments.
      {"quarlo-dwt", "forward a.png --help", 0, false, "Usage: quarlo-dwt "},
      {"quarlo-image", "decode a.qrl --version", 0, false, "quarlo-image " + kVersion + "\n"},
      {"quarlo-decode", "comp.dat -h", 0, false, "Usage: quarlo-decode "},
      // Unknown options, in the same words.
      {"quarlo", "--no-such", 2, true, "quarlo: unknown option '--no-such'"},
      {"quarlo-decode", "--no-such", 2, true, "quarlo-decode: unknown option '--no-such'"},
      {"quarlo-dwt", "forward a.png --no-such", 2, true, "quarlo-dwt: unknown option '--no-such'"},
      {"quarlo-psnr", "--no-such a.png b.png", 2, true, "quarlo-psnr: unknown option '--no-such'"},
      {"quarlo-image", "encode a.png --no-such", 2, true, "quarlo-image: unknown option '--no-such'"},
      // A value after a blank or after '=' is the same value.
      {"quarlo", "--kind 9", 2, true, "quarlo: coder kind '9' is not one of 0, 1, 6, 7, 8"},
      {"quarlo", "--kind=9", 2, true, "quarlo: coder kind '9' is not one of 0, 1, 6, 7, 8"},
      {"quarlo-image", "encode a.png -o a.qrl --kind=9", 2, true,
       "quarlo-image: coder kind '9' is not one of 0, 1, 6, 7, 8"},
      {"quarlo-decode", "--bytes x", 2, true, "quarlo-decode: --bytes 'x' is not a whole number"},
      {"quarlo-decode", "--bytes=x", 2, true, "quarlo-decode: --bytes 'x' is not a whole number"},
      {"quarlo-image", "decode a.qrl -o a.png --bytes=x", 2, true, "quarlo-image: --bytes 'x' is not a whole number"},
      {"quarlo-dwt", "forward a.png --bpp=x", 2, true, "quarlo-dwt: --bpp 'x' is not a positive number"},
      {"quarlo-image", "encode a.png -o a.qrl --bpp x", 2, true, "quarlo-image: --bpp 'x' is not a positive number"},
      {"quarlo-dwt", "forward a.png --bpp 1 --levels=16", 2, true,
       "quarlo-dwt: --levels '16' is not a level count in 1..15"},
      {"quarlo-image", "encode a.png -o a.qrl --levels 16", 2, true,
       "quarlo-image: --levels '16' is not a level count in 1..15"},
      // An option at the end without its value.
      {"quarlo", "--kind", 2, true, "quarlo: option '--kind' needs a value"},
      {"quarlo-decode", "--budget", 2, true, "quarlo-decode: option '--budget' needs a value"},
      {"quarlo-dwt", "forward a.png --levels", 2, true, "quarlo-dwt: option '--levels' needs a value"},
      {"quarlo-image", "encode a.png -o", 2, true, "quarlo-image: option '-o' needs a value"},
      // A second positional argument.
      {"quarlo", "inp.dat", 2, true, "quarlo: unexpected argument 'inp.dat'"},
      {"quarlo-decode", "a.dat b.dat", 2, true, "quarlo-decode: unexpected argument 'b.dat'"},
      {"quarlo-dwt", "forward a.png b.png --bpp 1", 2, true, "quarlo-dwt: unexpected argument 'b.png'"},
      {"quarlo-image", "info a.qrl b.qrl", 2, true, "quarlo-image: unexpected argument 'b.qrl'"},
      // A missing input: the file and the system's reason.
      {"quarlo-decode", "none.dat", 3, true, "quarlo-decode: none.dat: cannot be opened: No such file or directory"},
      {"quarlo-dwt", "forward none.png --bpp 1", 1, true,
       "quarlo-dwt: none.png: cannot open the image: No such file or directory"},
      {"quarlo-psnr", "none.png none.png", 1, true,
       "quarlo-psnr: none.png: cannot open the image: No such file or directory"},
      {"quarlo-image", "info none.qrl", 3, true,
       "quarlo-image: none.qrl: cannot open the file: No such file or directory"},
  };
  rows.insert(rows.end(), specific.begin(), specific.end());
  return rows;
}

TEST(Conventions, EveryProgramAnswersAlike) {
  const test::ScratchFolder dir;
  for (const Row& row : Rows()) {
    SCOPED_TRACE(std::string(row.program) + " " + row.arguments);
    const test::ProgramRun r = test::RunProgram(row.program, test::Words(row.arguments), dir.Path());
    EXPECT_EQ(r.status, row.status);
    const std::string& text = row.onStandardError ? r.err : r.out;
    // substr stops at the end of a shorter text instead of failing, so short or empty output
    // simply compares unequal.
    EXPECT_EQ(text.substr(0, row.starts.size()), row.starts);
    EXPECT_EQ((row.onStandardError ? r.out : r.err), "");
    if (row.onStandardError) {
      // The first newline must be the last character. For an empty text both sides would be npos
      // and agree, but the prefix check above has then already failed.
      EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
    }
  }
  // Checked after the whole table: even the rows that name an output with -o must have created
  // nothing.
  EXPECT_TRUE(dir.Entries().empty());
}

// Every help text lists the help and version options, and every option
// with a value there says its default or that it is required.
TEST(Conventions, HelpTextsGiveEveryDefault) {
  const test::ScratchFolder dir;
  for (const char* program : {"quarlo", "quarlo-decode", "quarlo-dwt", "quarlo-psnr", "quarlo-image"}) {
    SCOPED_TRACE(program);
    const std::string help = test::RunProgram(program, {"--help"}, dir.Path()).out;
    // The blank after the name keeps a longer option that begins the same way from matching.
    EXPECT_NE(help.find("  -h, --help "), std::string::npos) << help;
    EXPECT_NE(help.find("  --version "), std::string::npos) << help;
  }
  // quarlo-psnr has no entry, so just its two common options are checked. Phrases are matched byte
  // for byte, including the line break and indent inside one of them, so rewrapping a help text
  // means changing this table too.
  const std::pair<const char*, std::vector<const char*>> defaults[] = {
      {"quarlo", {"(the default)"}},
      {"quarlo-decode", {"(default dec.dat)", "default comp.dat", "(the default;"}},
      {"quarlo-dwt", {"(default: the working", "(default 5)", "(required)"}},
      {"quarlo-image",
       {"(required by encode, decode and trim)", "default: no limit", "(the\n                  default)",
        "default 5, or"}},
  };
  for (const auto& [program, phrases] : defaults) {
    const std::string help = test::RunProgram(program, {"--help"}, dir.Path()).out;
    for (const char* phrase : phrases) EXPECT_NE(help.find(phrase), std::string::npos) << program << ": " << phrase;
  }
}

}  // namespace
}  // namespace quarlo
