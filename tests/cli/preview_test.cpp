// --preview on the real program: a picture or a PDF of the form's labels and no printer touched,
// and the usage errors.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/pdf_tools.h"
#include "support/pty/program_run.h"
#include "support/scratch_folder.h"

namespace {

TEST(Preview, DrawsTheFormsLabelsWithoutTouchingThePrinter) {
  const ScratchFolder folder;
  const std::string printer = folder.Path + "/printer.prn";
  const std::string pdf = folder.Path + "/labels.PDF";
  RunResult result =
      RunToEnd(PrintingTo(printer, {"--preview", pdf, "--line1", "ACME Ltd", "--line3",
                                    "Queenstown 9300", "-c", "2", "-s", "2", "-n", "30"}));
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  EXPECT_EQ(result.Stderr, "");
  EXPECT_FALSE(std::filesystem::exists(printer));
  // One page: three positions of 3.6 in less the last gap, ten rows of 1 in less the last gap.
  std::vector<PdfPageSize> pages = ReadPdfPageSizes(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NEAR(pages[0].Width, (3 * 3.6 - 0.1) * 72, 0.05);
  EXPECT_NEAR(pages[0].Height, (9 + 15.0 / 16) * 72, 0.05);
  std::vector<std::string> lines = ReadPdfPageLines(pdf, 1);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0].substr(0, 8), "ACME Ltd");
  EXPECT_NE(lines[1].find("Queenstown 9300"), std::string::npos);

  const std::string png = folder.Path + "/labels.png";
  result = RunToEnd(PrintingTo(printer, {"--preview=" + png}));
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  EXPECT_EQ(ReadFile(png).substr(1, 3), "PNG");
}

TEST(Preview, WrongUsesAreUsageErrors) {
  struct Case {
    std::vector<std::string> Args;
    const char* Text;
  };
  const Case cases[] = {
      {{"--preview", "labels.txt"}, "--preview 'labels.txt': must end in .png or .pdf"},
      {{"--preview", "a.png", "--print"}, "--preview cannot be used with --print or --test"},
      {{"-t", "--preview", "a.pdf"}, "--preview cannot be used with --print or --test"},
  };
  for (const Case& c : cases) {
    RunResult result = RunWithArgs(c.Args);
    EXPECT_EQ(result.ExitCode, 64) << c.Text;
    EXPECT_NE(result.Stderr.find(c.Text), std::string::npos) << result.Stderr;
  }
}

}  // namespace
