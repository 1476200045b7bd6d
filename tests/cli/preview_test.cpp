// --preview on the real program: a picture or a PDF of the form's labels and no printer touched,
// the usage errors, and a missing or broken drawing module reported clearly with a status.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

TEST(Preview, AMissingOrBrokenModuleIsAClearError) {
  const std::string installed = std::string(STIKWELL_MODULE_INSTALL_DIR) + "/labels.so";
  if (access(installed.c_str(), F_OK) == 0) GTEST_SKIP() << installed << " is installed";
  const ScratchFolder folder;
  // The program alone in a folder of its own: no module beside it.
  const std::string bin = folder.Path + "/bin";
  ASSERT_TRUE(std::filesystem::create_directory(bin));
  const std::string program = bin + "/stikwell";
  std::filesystem::copy_file(STIKWELL_BINARY, program);
  const std::string png = folder.Path + "/labels.png";
  RunOptions options;
  options.Args = {"--preview", png};
  ProgramRun missing(options, program);
  RunResult result = missing.Finish();
  EXPECT_EQ(result.ExitCode, 69);
  EXPECT_NE(result.Stderr.find("stikwell: the labels module is not installed (looked for "),
            std::string::npos)
      << result.Stderr;
  EXPECT_FALSE(std::filesystem::exists(png));

  // A file in the module's place that is no module.
  const std::string modules = bin + "/" + STIKWELL_MODULE_RELATIVE_DIR;
  std::filesystem::create_directories(modules);
  WriteTextFile(modules + "/labels.so", "not a shared object\n");
  ProgramRun broken(options, program);
  result = broken.Finish();
  EXPECT_EQ(result.ExitCode, 69);
  EXPECT_NE(result.Stderr.find("stikwell: cannot load " + bin), std::string::npos) << result.Stderr;
  EXPECT_FALSE(std::filesystem::exists(png));

  // The real module there works.
  std::filesystem::remove(modules + "/labels.so");
  std::filesystem::copy_file(std::string(STIKWELL_BUILD_MODULE_DIR) + "/labels.so",
                             modules + "/labels.so");
  ProgramRun working(options, program);
  result = working.Finish();
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  EXPECT_TRUE(std::filesystem::exists(png));
}

}  // namespace
