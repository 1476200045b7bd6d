// --preview on the real program: a picture or a PDF of the form's or a list's labels on the
// selected port's stock, read back independently (cairo's PNG reader, poppler's tools) and held
// against the stock's published sizes; no printer touched; list errors and usage errors.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/pdf_tools.h"
#include "support/png_picture.h"
#include "support/pty/program_run.h"
#include "support/scratch_folder.h"

namespace {

// Points in a millimetre.
constexpr double Mm = 72.0 / 25.4;

// A printers file for the tests: LPT2 a ZPL roll of DYMO 30252 labels with a 3 mm gap, LPT3 a
// PDF sheet of Avery L7160, each printing into target + the port's number.
std::string PrintersFile(const std::string& target) {
  return "[LPT2]\ntarget = \"" + target + "2\"\nlanguage = \"zpl\"\nstock = \"dymo-30252\"\n" +
         "gap = 3\n[LPT3]\ntarget = \"" + target + "3\"\nlanguage = \"pdf\"\n" +
         "stock = \"avery-l7160\"\n";
}

// A label a picture must show: its box, outlined, and whether it carries text.
struct ShownLabel {
  LabelBox Box;
  bool Text = false;
};

// Rows of labels of width x height from the corner at x, y, pitches apart, positions across;
// text(row, position) tells which carry text.
std::vector<ShownLabel> LabelGrid(LabelBox first, double pitchAcross, double pitchDown, int rows,
                                  int positions, const std::function<bool(int, int)>& text) {
  std::vector<ShownLabel> labels;
  for (int row = 0; row < rows; ++row) {
    for (int position = 0; position < positions; ++position) {
      LabelBox box = first;
      box.XPt += position * pitchAcross;
      box.YPt += row * pitchDown;
      labels.push_back({box, text(row, position)});
    }
  }
  return labels;
}

// The picture's size in pixels for a side of points.
int PixelsOf(double points) {
  return static_cast<int>(std::lround(points * PicturePixelsPerPoint));
}

TEST(Preview, DrawsWhatTheSelectedPortPrintsOnItsStock) {
  const ScratchFolder folder;
  const std::string target = folder.Path + "/printer";
  const std::string printers = folder.Path + "/printers.toml";
  WriteTextFile(printers, PrintersFile(target));
  // Nobody but the test reads LPT3's FIFO, and it only looks whether bytes came.
  ASSERT_EQ(mkfifo((target + "3").c_str(), 0600), 0);
  const int fifo = open((target + "3").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    double WidthPt;
    double HeightPt;
    double InsetPt;   // kept clear of text inside each label
    double IndentPt;  // and where the 34 characters do not reach, at each side
    std::vector<ShownLabel> Labels;
  };
  // Every label has "ACME Ltd" on line 1 only: its ink lies in the label's top left, within
  // nine of its 34 character widths and the upper half.
  const Case cases[] = {
      // Continuous stock at 10 cpi and 6 lpi: 3.5 x 15/16 in labels 3.6 in across, 1 in down;
      // two labels from column 2 for three rows.
      {"text",
       {"-c", "2", "-s", "2", "-n", "3"},
       3 * 259.2 - 7.2,
       2 * 72 + 67.5,
       0,
       0,
       LabelGrid({0, 0, 252, 67.5}, 259.2, 72, 3, 3, [](int, int p) { return p > 0; })},
      // 89 x 28 mm labels one across the roll, 3 mm apart: each row of a blank and two labels
      // goes out label by label, down the roll, and the blank feeds no label. The printer's
      // font F at 203 dpi: 34 cells of 16 dots, centred on the label's 711 dots.
      {"zpl roll",
       {"-P", "LPT2", "-c", "2", "-s", "2", "-n", "2"},
       89 * Mm,
       (4 * 28 + 3 * 3) * Mm,
       0,
       (711 - 34 * 16) / 2.0 * 72 / 203,
       LabelGrid({0, 0, 89 * Mm, 28 * Mm}, 0, 31 * Mm, 4, 1, [](int, int) { return true; })},
      // A4 with 3 x 7 labels of 63.5 x 38.1 mm from 7.21 mm left and 15.15 mm top, 66.04 mm
      // across: thirty rows fill the one page shown. Text keeps the writer's 2 mm clear inside
      // each label (the page's 5 mm edge lies outside the grid).
      {"pdf sheet",
       {"-P", "LPT3", "-c", "2", "-s", "2", "-n", "30"},
       210 * Mm,
       297 * Mm,
       2 * Mm,
       0,
       LabelGrid({7.21 * Mm, 15.15 * Mm, 63.5 * Mm, 38.1 * Mm}, 66.04 * Mm, 38.1 * Mm, 7, 3,
                 [](int, int p) { return p > 0; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string png = folder.Path + "/" + c.Name + ".png";
    std::vector<std::string> args = {"--printers", printers,  "--preview",
                                     png,          "--line1", "ACME Ltd"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    RunResult result = RunToEnd(PrintingTo(target + "1", args));
    ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
    Picture picture(png);
    ASSERT_TRUE(picture.Loaded());
    EXPECT_EQ(picture.Width(), PixelsOf(c.WidthPt));
    EXPECT_EQ(picture.Height(), PixelsOf(c.HeightPt));
    for (size_t n = 0; n < c.Labels.size(); ++n) {
      SCOPED_TRACE("label " + std::to_string(n));
      const LabelBox& box = c.Labels[n].Box;
      ExpectOutline(picture, box);
      const int ink = picture.InkIn(box);
      const double inset = c.InsetPt;
      const double indent = c.IndentPt;
      const LabelBox topLeft = {box.XPt + inset + indent, box.YPt + inset,
                                (box.WidthPt - 2 * inset - 2 * indent) * 9 / 34, box.HeightPt / 2};
      if (c.Labels[n].Text) {
        EXPECT_GT(ink, 100);
        EXPECT_EQ(picture.InkIn(topLeft), ink) << "ink outside line 1's place";
      } else {
        EXPECT_EQ(ink, 0);
      }
    }
  }
  for (const char* port : {"1", "2"}) EXPECT_FALSE(std::filesystem::exists(target + port));
  char byte = 0;
  EXPECT_LE(read(fifo, &byte, 1), 0) << "bytes reached the FIFO";
  close(fifo);
}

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

// A strip of ten rows of the largest labels a stock may have (1000 x 500 mm) would be a picture of
// 160 million pixels (640 MB while it is drawn): it is drawn at a lower resolution, whole.
TEST(Preview, APictureTooLargeIsDrawnAtALowerResolution) {
  const ScratchFolder folder;
  const std::string printers = folder.Path + "/printers.toml";
  const std::string png = folder.Path + "/labels.png";
  for (const char* language : {"zpl", "pdf"}) {
    SCOPED_TRACE(language);
    WriteTextFile(printers, std::string("[LPT1]\ntarget = \"") + folder.Path +
                                "/printer\"\nlanguage = \"" + language +
                                "\"\nstock = \"1000x500mm\"\n");
    RunOptions options;
    options.Args = {"--printers", printers, "--preview", png, "-n", "10", "--line1", "BIG"};
    RunResult result = RunToEnd(options);
    ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
    const Picture picture(png);
    ASSERT_TRUE(picture.Loaded());
    const double pixels = static_cast<double>(picture.Width()) * picture.Height();
    EXPECT_LE(pixels, 16.0 * 1024 * 1024);
    EXPECT_GT(pixels, 15.0 * 1024 * 1024);
    // The whole strip, its shape kept: ten rows of 500 mm, 1000 mm across.
    const double ratio = static_cast<double>(picture.Height()) / picture.Width();
    EXPECT_GT(ratio, 5.0);
    EXPECT_LT(ratio, 5.2);
  }
}

// A list of two records with a header, one with an accent.
constexpr char Contacts[] = "Name,Town\nJo Bloggs,Ruritania\nAnn \xC3\x89mile,Paris\n";

// How often part occurs in text.
int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(Preview, DrawsAListsLabelsThroughTheTemplateAsPdf) {
  const ScratchFolder folder;
  const std::string target = folder.Path + "/printer";
  const std::string printers = folder.Path + "/printers.toml";
  WriteTextFile(printers, PrintersFile(target));
  const std::string list = folder.Path + "/contacts.csv";
  WriteTextFile(list, Contacts);
  const std::vector<std::string> common = {"--printers", printers,  "--list",    list,
                                           "--header",   "--line1", "{Name}",    "--line2",
                                           "in {Town}",  "--line4", "Fixed line"};

  // The sheet: one row of three positions, the third blank after the last record.
  const std::string sheet = folder.Path + "/sheet.pdf";
  std::vector<std::string> args = common;
  args.insert(args.end(), {"--preview", sheet, "-P", "LPT3", "-c", "3"});
  RunResult result = RunToEnd(PrintingTo(target + "1", args));
  ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
  std::vector<PdfPageSize> pages = ReadPdfPageSizes(sheet);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NEAR(pages[0].Width, 210 * Mm, 0.05);
  EXPECT_NEAR(pages[0].Height, 297 * Mm, 0.05);
  std::vector<std::string> lines = ReadPdfPageLines(sheet, 1);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 9), "Jo Bloggs");
  EXPECT_NE(lines[0].find("Ann \xC3\x89mile"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].substr(0, 12), "in Ruritania");
  EXPECT_NE(lines[1].find("in Paris"), std::string::npos) << lines[1];
  // The line without a reference prints on both labels; the blank label has none.
  EXPECT_EQ(CountOf(lines[2], "Fixed line"), 2) << lines[2];

  // The roll, two copies of each record: four labels down the strip, 2 mm apart by default...
  // here 3 mm, as the printers file says.
  const std::string roll = folder.Path + "/roll.pdf";
  args = common;
  args.insert(args.end(), {"--preview", roll, "-P", "LPT2", "--copies", "2"});
  result = RunToEnd(PrintingTo(target + "1", args));
  ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
  pages = ReadPdfPageSizes(roll);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NEAR(pages[0].Width, 89 * Mm, 0.05);
  EXPECT_NEAR(pages[0].Height, (4 * 28 + 3 * 3) * Mm, 0.05);
  lines = ReadPdfPageLines(roll, 1);
  const std::vector<std::string> expected = {"Jo Bloggs",        "in Ruritania", "Fixed line",
                                             "Jo Bloggs",        "in Ruritania", "Fixed line",
                                             "Ann \xC3\x89mile", "in Paris",     "Fixed line",
                                             "Ann \xC3\x89mile", "in Paris",     "Fixed line"};
  EXPECT_EQ(lines, expected);

  // Characters code page 437 lacks are drawn as the pdf port prints them.
  const std::string wide = folder.Path + "/wide.txt";
  WriteTextFile(wide, "\u0141\u00F3d\u017A \u20AC5 \u03A9\n");
  result = RunToEnd(PrintingTo(
      target + "1", {"--printers", printers, "--list", wide, "--preview", roll, "-P", "LPT2"}));
  ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
  EXPECT_EQ(ReadPdfPageLines(roll, 1),
            (std::vector<std::string>{"\u0141\u00F3d\u017A \u20AC5 \u03A9"}));
  for (const char* port : {"1", "2", "3"}) EXPECT_FALSE(std::filesystem::exists(target + port));
}

TEST(Preview, AListIsCheckedAsForPrintingAndNothingIsDrawnWhenItIsBad) {
  const ScratchFolder folder;
  const std::string printer = folder.Path + "/printer";
  const std::string list = folder.Path + "/contacts.csv";
  WriteTextFile(list, Contacts);
  const std::string missing = folder.Path + "/missing.txt";
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    int Status;
    std::string Stderr;
  };
  const Case cases[] = {
      // A text port prints ASCII unless told code page 437.
      {"accent on a text port",
       {"--list", list, "--header", "--line1", "{Name}"},
       65,
       "stikwell: " + list +
           ":3: label line 1: character U+00C9 (\xC3\x89) is not printable ASCII; --charset cp437 "
           "prints it\n"},
      {"unreadable list",
       {"--list", missing},
       66,
       "stikwell: " + missing + ": No such file or directory\n"},
      {"a name the header lacks",
       {"--list", list, "--header", "--line1", "{Phone}"},
       64,
       "stikwell: " + list + ":1: no field named 'Phone' in the header (Name, Town)\n" +
           "Try 'stikwell --help'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string png = folder.Path + "/labels.png";
    std::vector<std::string> args = {"--preview", png};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    RunResult result = RunToEnd(PrintingTo(printer, args));
    EXPECT_EQ(result.ExitCode, c.Status);
    EXPECT_EQ(result.Stderr, c.Stderr);
    EXPECT_FALSE(std::filesystem::exists(png));
    EXPECT_FALSE(std::filesystem::exists(printer));
  }
  // With code page 437 the text port previews the accent as its printer would print it.
  const std::string pdf = folder.Path + "/labels.pdf";
  RunResult result =
      RunToEnd(PrintingTo(printer, {"--preview", pdf, "--list", list, "--header", "--charset",
                                    "cp437", "--line1", "{Name}", "-c", "2"}));
  ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
  std::vector<std::string> lines = ReadPdfPageLines(pdf, 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 9), "Jo Bloggs");
  EXPECT_NE(lines[0].find("Ann \xC3\x89mile"), std::string::npos) << lines[0];
  EXPECT_FALSE(std::filesystem::exists(printer));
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
