// A pdf port met by the real program without a terminal: the labels come out as PDF pages on the
// port's roll or sheet, read back with poppler's tools, to a file written anew each job or to a
// command, a failed or ended job leaving the file as it was; a sheet refuses a row wider than it
// holds before anything is printed.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/pdf_tools.h"
#include "support/pty/program_run.h"
#include "support/scratch_folder.h"

namespace {

// Points in a millimetre.
constexpr double PointsPerMm = 72.0 / 25.4;

// The words of line, blanks between them dropped: pdftotext's spacing is its own.
std::vector<std::string> WordsOf(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    size_t end = line.find(' ', at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? line.size() : end;
  }
  return words;
}

// Expects count pages at path, each widthMm x heightMm.
void ExpectPages(const std::string& path, size_t count, double widthMm, double heightMm) {
  const std::vector<PdfPageSize> pages = ReadPdfPageSizes(path);
  ASSERT_EQ(pages.size(), count);
  for (const PdfPageSize& page : pages) {
    EXPECT_NEAR(page.Width, widthMm * PointsPerMm, 0.1);
    EXPECT_NEAR(page.Height, heightMm * PointsPerMm, 0.1);
  }
}

class PdfPrintTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(Folder.empty()); }
  // A run of args with LPT1 a pdf port on stock printing to target.
  RunResult RunPdfPort(const std::string& stock, const std::string& target,
                       std::vector<std::string> args, long long fileSizeLimit = -1) {
    WriteTextFile(Printers, "[LPT1]\ntarget = \"" + target + "\"\nlanguage = \"pdf\"\nstock = \"" +
                                stock + "\"\n");
    RunOptions options;
    options.Args = {"--printers", Printers};
    options.Args.insert(options.Args.end(), args.begin(), args.end());
    options.FileSizeLimit = fileSizeLimit;
    return RunToEnd(options);
  }
  // The names in the scratch folder that start with a dot: a document's temporary files.
  std::vector<std::string> HiddenFiles() const {
    std::vector<std::string> names;
    DIR* folder = opendir(Folder.c_str());
    while (dirent* entry = folder != nullptr ? readdir(folder) : nullptr) {
      const std::string name = entry->d_name;
      if (name != "." && name != ".." && name[0] == '.') names.push_back(name);
    }
    if (folder != nullptr) closedir(folder);
    return names;
  }
  const ScratchFolder Scratch;
  const std::string Folder = Scratch.Path;
  const std::string Printers = Folder + "/printers.toml";
  const std::string Output = Folder + "/labels.pdf";
};

TEST_F(PdfPrintTest, ARollGivesOnePageOfTheLabelsSizePerLabelWithTheListsAccents) {
  const std::string list = Folder + "/list.txt";
  WriteTextFile(list, "Zoë Ångström\nRue de l'Église\n\nJo Bloggs\n\n\n12 High Street\n");
  RunResult result = RunPdfPort("dymo-30252", Output, {"--print", "--list", list});
  ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
  ExpectPages(Output, 3, 89, 28);
  EXPECT_EQ(ReadPdfPageLines(Output, 1),
            (std::vector<std::string>{"Zoë Ångström", "Rue de l'Église"}));
  EXPECT_EQ(ReadPdfPageLines(Output, 2), (std::vector<std::string>{"Jo Bloggs"}));
  EXPECT_EQ(ReadPdfPageLines(Output, 3), (std::vector<std::string>{"12 High Street"}));

  // A row of three on a roll of one across: its labels one after the other, each line whole.
  const std::string full(34, 'W');
  result = RunPdfPort("dymo-30252", Output, {"--print", "-c", "3", "-n", "2", "--line5", full});
  ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
  ASSERT_EQ(ReadPdfPageSizes(Output).size(), 6u);
  EXPECT_EQ(ReadPdfPageLines(Output, 6), (std::vector<std::string>{full}));
}

// Characters code page 437 lacks, all of them in the fixed-pitch font, and a line of 34 two-byte
// characters: drawn as they are.
TEST_F(PdfPrintTest, AListsCharactersBeyondCodePage437AreDrawnAsTheyAre) {
  const std::string list = Folder + "/list.txt";
  std::string widest;
  for (int i = 0; i < 34; ++i) widest += "\u0142";  // ł
  const std::string first =
      "\u0141\u00F3d\u017A \u0160ibenik \u20AC5 \u03A9\u03BC\u03AD\u03B3\u03B1";
  WriteTextFile(list, first + "\n" + widest + "\n");
  RunResult result = RunPdfPort("dymo-30252", Output, {"--print", "--list", list});
  ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
  ExpectPages(Output, 1, 89, 28);
  const std::vector<std::string> lines = ReadPdfPageLines(Output, 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(WordsOf(lines[0]), WordsOf(first));
  EXPECT_EQ(lines[1], widest);
}

TEST_F(PdfPrintTest, ASheetFillsItsGridInReadingOrderPageAfterPage) {
  // Eight rows of three on a 3 x 7 sheet: a full page, and one row on the next.
  RunResult result =
      RunPdfPort("avery-l7160", Output, {"--print", "-c", "3", "-n", "8", "--line2", "Smith"});
  ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
  ExpectPages(Output, 2, 210, 297);
  const std::vector<std::string> words = {"Smith", "Smith", "Smith"};
  const std::vector<std::string> first = ReadPdfPageLines(Output, 1);
  ASSERT_EQ(first.size(), 7u);
  for (const std::string& line : first) EXPECT_EQ(WordsOf(line), words) << line;
  ASSERT_EQ(ReadPdfPageLines(Output, 2).size(), 1u);
  EXPECT_EQ(WordsOf(ReadPdfPageLines(Output, 2)[0]), words);

  // The test label is the sheet's first label alone.
  result = RunPdfPort("avery-l7160", Output, {"--test"});
  ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
  ASSERT_EQ(ReadPdfPageSizes(Output).size(), 1u);
  EXPECT_EQ(ReadPdfPageLines(Output, 1), std::vector<std::string>(5, std::string(34, 'X')));
}

TEST_F(PdfPrintTest, AFileIsWrittenAnewEachJobAndKeptWhenTheJobFails) {
  WriteTextFile(Output, "an older document\n");
  RunResult result = RunPdfPort("avery-l7163", Output, {"--print", "--line1", "One"});
  ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
  const std::string first = ReadFile(Output);
  EXPECT_EQ(first.substr(0, 5), "%PDF-");
  EXPECT_EQ(first.find("an older document"), std::string::npos);
  result = RunPdfPort("avery-l7163", Output, {"--print", "--line1", "Two"});
  ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
  EXPECT_EQ(ReadPdfPageSizes(Output).size(), 1u);
  EXPECT_EQ(ReadPdfPageLines(Output, 1), (std::vector<std::string>{"Two"}));
  EXPECT_TRUE(HiddenFiles().empty());

  // A file size limit reached half-way: a disk write error, the last whole document still there.
  const std::string kept = ReadFile(Output);
  result = RunPdfPort("avery-l7163", Output, {"--print", "-c", "2", "-n", "2000"}, 4096);
  EXPECT_EQ(result.ExitCode, 101);
  EXPECT_EQ(result.Stderr, "stikwell: Runtime error 101 at PrintLabels.\nstikwell: " + Output +
                               ": File too large\n");
  EXPECT_EQ(ReadFile(Output), kept);
  EXPECT_TRUE(HiddenFiles().empty());

  // A signal in the middle of a long job: the same.
  RunOptions options;
  options.Args = {"--printers", Printers, "--print", "-c", "2", "-n", "99999"};
  ProgramRun run(options);
  while (HiddenFiles().empty() && kill(run.Pid(), 0) == 0) sched_yield();
  kill(run.Pid(), SIGTERM);
  result = run.Finish();
  EXPECT_EQ(result.ExitCode, 128 + SIGTERM);
  EXPECT_EQ(ReadFile(Output), kept);
  EXPECT_TRUE(HiddenFiles().empty());
}

TEST_F(PdfPrintTest, ACommandGetsTheDocumentOnItsStandardInput) {
  RunResult result =
      RunPdfPort("brother-dk11209", "|cat > " + Output, {"--print", "-n", "2", "--line1", "Piped"});
  ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
  ExpectPages(Output, 2, 62, 29);
  EXPECT_EQ(ReadPdfPageLines(Output, 2), (std::vector<std::string>{"Piped"}));
}

TEST_F(PdfPrintTest, MoreLabelsAcrossThanTheSheetHoldsAreRefusedBeforePrinting) {
  const std::vector<std::vector<std::string>> rows = {{"-c", "3"}, {"-c", "2", "-s", "2"}};
  for (const std::vector<std::string>& columns : rows) {
    std::vector<std::string> args = {"--print"};
    args.insert(args.end(), columns.begin(), columns.end());
    RunResult result = RunPdfPort("avery-l7163", Output, args);
    EXPECT_EQ(result.ExitCode, 65) << columns[1];
    EXPECT_EQ(result.Stderr, "stikwell: More labels across than the sheet holds.\n");
    EXPECT_EQ(access(Output.c_str(), F_OK), -1);
  }
  // A list goes through the same check; the test label is one label and always fits.
  const std::string list = Folder + "/list.txt";
  WriteTextFile(list, "A\n");
  EXPECT_EQ(RunPdfPort("avery-l7163", Output, {"--print", "-c", "3", "--list", list}).ExitCode, 65);
  EXPECT_EQ(RunPdfPort("avery-l7163", Output, {"--test", "-c", "3"}).ExitCode, 0);
}

// A font that is not fixed-pitch, or not there at all (fontconfig then offers a stand-in of its
// own), is a setup mistake told before the printer is asked, naming the font; never the job's
// write fault.
TEST_F(PdfPrintTest, AFontThatIsMissingOrNotFixedPitchIsASetupErrorNamingIt) {
  const std::string list = Folder + "/list.txt";
  WriteTextFile(list, "A\n");
  for (const char* font : {"DejaVu Serif", "No Such Font At All"}) {
    WriteTextFile(Printers, "[LPT1]\ntarget = \"" + Output +
                                "\"\nlanguage = \"pdf\"\nstock = \"zebra-4x1\"\nfont = \"" + font +
                                "\"\n");
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--print"}, {"--test"}, {"--print", "--list", list}}) {
      SCOPED_TRACE(std::string(font) + " " + args.back());
      RunOptions options;
      options.Args = {"--printers", Printers};
      options.Args.insert(options.Args.end(), args.begin(), args.end());
      RunResult result = RunToEnd(options);
      EXPECT_EQ(result.ExitCode, 78);
      EXPECT_EQ(
          result.Stderr.rfind(std::string("stikwell: no fixed-pitch font for \"") + font + "\"", 0),
          0u)
          << result.Stderr;
      EXPECT_EQ(result.Stderr.find("Runtime error"), std::string::npos) << result.Stderr;
      EXPECT_EQ(access(Output.c_str(), F_OK), -1);
      EXPECT_TRUE(HiddenFiles().empty());
    }
  }
}

}  // namespace
