// A one-across roll is fed a label only for a position with text: the blank positions left of the
// starting column and after a list's last record get no ZPL format and no PDF page, so they cost
// no label; on a sheet the same blanks keep their places.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pdf_tools.h"
#include "support/pty/program_run.h"
#include "support/scratch_folder.h"
#include "support/zpl_reader.h"

namespace {

// A list of three records.
constexpr char ThreeRecords[] = "Ann\n\nBob\n\nCy\n";

// A run and the labels with text it makes: every blank position is one more label position.
struct BlankCase {
  const char* What;
  std::vector<std::string> Args;  // LIST stands for the list's path
  long long Labels;
};

const BlankCase Cases[] = {
    {"two across from column 3, two rows", {"-c", "2", "-s", "3", "-n", "2"}, 4},
    {"a list ending mid-row", {"-c", "2", "--list", "LIST"}, 3},
    {"a list from column 2", {"-c", "1", "-s", "2", "--list", "LIST"}, 3},
};

// Runs --print for c with LPT1 language on stock into output.
RunResult PrintCase(const ScratchFolder& scratch, const BlankCase& c, const std::string& language,
                    const std::string& stock, const std::string& output) {
  const std::string printers = scratch.Path + "/printers.toml";
  WriteTextFile(printers, "[LPT1]\ntarget = \"" + output + "\"\nlanguage = \"" + language +
                              "\"\nstock = \"" + stock + "\"\n");
  WriteTextFile(scratch.Path + "/list.txt", ThreeRecords);
  RunOptions options;
  options.Args = {"--printers", printers, "--print"};
  bool list = false;
  for (const std::string& arg : c.Args) {
    list = list || arg == "LIST";
    options.Args.push_back(arg == "LIST" ? scratch.Path + "/list.txt" : arg);
  }
  if (!list) options.Args.insert(options.Args.end(), {"--line1", "Label"});
  return RunToEnd(options);
}

TEST(BlankLabels, AOneAcrossRollGetsAFormatForEachLabelWithText) {
  for (const BlankCase& c : Cases) {
    ScratchFolder scratch;
    const std::string output = scratch.Path + "/labels.zpl";
    RunResult result = PrintCase(scratch, c, "zpl", "zebra-4x1", output);
    ASSERT_EQ(result.ExitCode, 0) << c.What << ": " << result.Stderr;
    const ZplReading reading = ReadZpl(ReadFile(output));
    EXPECT_EQ(PrintedLabels(reading), c.Labels) << c.What;
    for (const ZplLabelFormat& format : reading.Formats)
      EXPECT_FALSE(format.Fields.empty()) << c.What << ": an empty format";
  }
}

TEST(BlankLabels, AOneAcrossRollGetsAPageForEachLabelWithTextAndASheetKeepsItsPlaces) {
  for (const BlankCase& c : Cases) {
    ScratchFolder scratch;
    const std::string output = scratch.Path + "/labels.pdf";
    RunResult result = PrintCase(scratch, c, "pdf", "dymo-30252", output);
    ASSERT_EQ(result.ExitCode, 0) << c.What << ": " << result.Stderr;
    EXPECT_EQ(static_cast<long long>(ReadPdfPageSizes(output).size()), c.Labels) << c.What;
  }
  // Two rows from column 3 on a sheet of three across: the blanks are places on the sheet, and
  // one page holds both rows.
  ScratchFolder scratch;
  const std::string output = scratch.Path + "/sheet.pdf";
  const BlankCase sheet = {"sheet", {"-c", "1", "-s", "3", "-n", "2"}, 2};
  RunResult result = PrintCase(scratch, sheet, "pdf", "avery-l7160", output);
  ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
  EXPECT_EQ(ReadPdfPageSizes(output).size(), 1u);
  EXPECT_EQ(ReadPdfPageLines(output, 1).size(), 2u);
}

}  // namespace
