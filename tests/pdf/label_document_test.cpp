// Label documents read back by poppler: pages and their sizes for roll and sheet stock, the text
// of every label in its place (accents and control characters included), fonts, and the three
// outputs: a file replaced atomically, a descriptor, a pipe whose reader goes away.

#include "pdf/label_document.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pdf/label_layout.h"
#include "support/pdf_tools.h"
#include "support/scratch_folder.h"

namespace {

// The one reason of a failed outcome, empty when it worked.
std::string ReasonOf(const Outcome& outcome) {
  return outcome.Reasons.empty() ? std::string() : outcome.Reasons[0];
}

// A job drawn as the printing of label rows would draw it: rows x positions labels, each with
// the text that text(row, position) gives.
struct DrawnJob {
  StockGeometry Stock;
  int Rows = 1;
  int Positions = 1;
};

// The lines of the label at row and position: its place in the first line, then fixed words.
std::vector<std::string> LabelLines(int row, int position) {
  return {"Row " + std::to_string(row + 1) + " pos " + std::to_string(position + 1), "Café Müller",
          "Ærø Straße 7", "", "END"};
}

// Draws job's labels to target through the interface, page by page.
LabelDocumentOutcome DrawJob(const LabelDocumentTarget& target, const DrawnJob& job,
                             const LabelDocumentOptions& options = {}) {
  LabelDocument* document = nullptr;
  LabelDocumentOutcome opened = OpenLabelDocument(target, options, document);
  if (document == nullptr) return opened;
  int page = -1;
  for (int row = 0; row < job.Rows; ++row) {
    for (int position = 0; position < job.Positions; ++position) {
      LabelPlace place = PlaceLabel(job.Stock, job.Positions, row, position);
      if (place.Page != page) {
        if (page >= 0) EndLabelPage(document);
        BeginLabelPage(document, PageSizeFor(job.Stock, job.Positions));
        page = place.Page;
      }
      std::vector<std::string> lines = LabelLines(row, position);
      DrawnLabelText text;
      for (const std::string& line : lines) text.Lines[text.LineCount++] = line;
      LabelStyle style;
      style.Margins = place.Margins;
      DrawLabel(document, place.Box, style, text);
    }
  }
  EndLabelPage(document);
  return CloseLabelDocument(document);
}

// A roll of labels width x height mm, across labels with 2 mm gaps.
StockGeometry RollStock(double width, double height, int across) {
  StockGeometry stock;
  stock.LabelWidthMm = width;
  stock.LabelHeightMm = height;
  stock.Across = across;
  stock.LabelMarginMm = 1.5;
  return stock;
}

// An A4 sheet of 3 x 7 labels of 63.5 x 38.1 mm.
StockGeometry A4Sheet() {
  StockGeometry stock;
  stock.Form = StockForm::Sheet;
  stock.LabelWidthMm = 63.5;
  stock.LabelHeightMm = 38.1;
  stock.PageWidthMm = 210;
  stock.PageHeightMm = 297;
  stock.TopMarginMm = 15.15;
  stock.LeftMarginMm = 7.25;
  stock.HorizontalPitchMm = 66.04;
  stock.VerticalPitchMm = 38.1;
  stock.Across = 3;
  stock.Down = 7;
  stock.LabelMarginMm = 2;
  return stock;
}

// The text lines that one row of positions labels gives back: their lines side by side.
std::vector<std::string> RowLines(int row, int positions) {
  std::vector<std::string> expected;
  for (int line = 0; line < 5; ++line) {
    std::string joined;
    for (int position = 0; position < positions; ++position) {
      std::string text = LabelLines(row, position)[static_cast<size_t>(line)];
      if (text.empty()) continue;
      if (!joined.empty()) joined += ' ';
      joined += text;
    }
    if (!joined.empty()) expected.push_back(joined);
  }
  return expected;
}

// Squeezes runs of blanks to one, so that lines compare whatever the gaps between labels.
std::string Squeezed(const std::string& text) {
  std::string squeezed;
  for (char c : text) {
    if (c == ' ' && !squeezed.empty() && squeezed.back() == ' ') continue;
    squeezed += c;
  }
  return squeezed;
}

std::vector<std::string> Squeezed(const std::vector<std::string>& lines) {
  std::vector<std::string> squeezed;
  for (const std::string& line : lines) squeezed.push_back(Squeezed(line));
  return squeezed;
}

TEST(LabelDocument, RollGivesOnePageOfTheRowsSizePerRow) {
  struct Case {
    const char* Name;
    StockGeometry Stock;
    int Positions;
    double PageWidthPt, PageHeightPt;
  };
  const Case cases[] = {
      {"89 x 28 mm, one across", RollStock(89, 28, 1), 1, 252.28, 79.37},
      {"4 x 1 in, one across", RollStock(101.6, 25.4, 1), 1, 288.0, 72.0},
      {"50 x 25 mm, three across", RollStock(50, 25, 3), 3, (150 + 4) * 72 / 25.4, 70.87},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ScratchFolder scratch;
    const std::string path = scratch.Path + "/labels.pdf";
    LabelDocumentTarget target;
    target.Path = path.c_str();
    LabelDocumentOutcome result = DrawJob(target, {c.Stock, 3, c.Positions});
    ASSERT_EQ(result.Failure, LabelFailure::None) << ReasonOf(result);
    std::vector<PdfPageSize> pages = ReadPdfPageSizes(path);
    ASSERT_EQ(pages.size(), 3u);
    for (const PdfPageSize& page : pages) {
      EXPECT_NEAR(page.Width, c.PageWidthPt, 0.05);
      EXPECT_NEAR(page.Height, c.PageHeightPt, 0.05);
    }
    for (int row = 0; row < 3; ++row) {
      EXPECT_EQ(Squeezed(ReadPdfPageLines(path, row + 1)), RowLines(row, c.Positions))
          << "page " << row + 1;
    }
  }
}

TEST(LabelDocument, SheetFillsPagesOfItsGridInReadingOrder) {
  ScratchFolder scratch;
  const std::string path = scratch.Path + "/sheet.pdf";
  LabelDocumentTarget target;
  target.Path = path.c_str();
  // 16 rows of 3: two full pages of 7 rows and a third with 2.
  LabelDocumentOutcome result = DrawJob(target, {A4Sheet(), 16, 3});
  ASSERT_EQ(result.Failure, LabelFailure::None) << ReasonOf(result);
  std::vector<PdfPageSize> pages = ReadPdfPageSizes(path);
  ASSERT_EQ(pages.size(), 3u);
  for (const PdfPageSize& page : pages) {
    EXPECT_NEAR(page.Width, 595.28, 0.05);
    EXPECT_NEAR(page.Height, 841.89, 0.05);
  }
  const int firstRows[] = {0, 7, 14};
  const int rowCounts[] = {7, 7, 2};
  for (int page = 0; page < 3; ++page) {
    std::vector<std::string> expected;
    for (int row = firstRows[page]; row < firstRows[page] + rowCounts[page]; ++row) {
      for (const std::string& line : RowLines(row, 3)) expected.push_back(line);
    }
    EXPECT_EQ(Squeezed(ReadPdfPageLines(path, page + 1)), expected) << "page " << page + 1;
  }
}

// Draws one label with lines on an 89 x 28 mm page and gives back the page's lines.
std::vector<std::string> DrawnLines(const std::vector<std::string>& lines) {
  ScratchFolder scratch;
  const std::string path = scratch.Path + "/one.pdf";
  LabelDocument* document = nullptr;
  LabelDocumentTarget target;
  target.Path = path.c_str();
  EXPECT_EQ(OpenLabelDocument(target, {}, document).Failure, LabelFailure::None);
  if (document == nullptr) return {};
  DrawnLabelText text;
  for (const std::string& line : lines) text.Lines[text.LineCount++] = line;
  BeginLabelPage(document, {252.28, 79.37});
  DrawLabel(document, {0, 0, 252.28, 79.37}, {}, text);
  EndLabelPage(document);
  LabelDocumentOutcome result = CloseLabelDocument(document);
  EXPECT_EQ(result.Failure, LabelFailure::None) << ReasonOf(result);
  return ReadPdfPageLines(path, 1);
}

TEST(LabelDocument, TextIsCleanedOfControlsAndCutAt34Characters) {
  struct Case {
    std::string Line;
    std::string Drawn;
  };
  const Case cases[] = {
      {"tab\there", "tab?here"},
      {"bell\a del\x7f esc\x1b[2J", "bell? del? esc?[2J"},
      {"C1 \xc2\x85 next line", "C1 ? next line"},
      {"broken \xc3 and \xff bytes", "broken ? and ? bytes"},
      {"surrogate \xed\xa0\x80 end", "surrogate ? end"},
      {std::string(34, 'x') + "cut", std::string(34, 'x')},
      {"ÀÉÎÕÜ çñø " + std::string(24, 'e') + "é", "ÀÉÎÕÜ çñø " + std::string(24, 'e')},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = DrawnLines({"first", c.Line});
    ASSERT_EQ(lines.size(), 2u) << c.Line;
    EXPECT_EQ(lines[1], c.Drawn) << c.Line;
  }
}

TEST(LabelDocument, FontMustBeFixedPitch) {
  ScratchFolder scratch;
  const std::string path = scratch.Path + "/font.pdf";
  LabelDocumentTarget target;
  target.Path = path.c_str();
  for (const char* family : {"DejaVu Sans", "No Such Family At All"}) {
    LabelDocumentOptions options;
    options.Font = family;
    LabelDocument* document = nullptr;
    LabelDocumentOutcome result = OpenLabelDocument(target, options, document);
    EXPECT_EQ(document, nullptr);
    EXPECT_EQ(result.Failure, LabelFailure::Font) << family;
    EXPECT_NE(ReasonOf(result).find(std::string("no fixed-pitch font for \"") + family + "\""),
              std::string::npos)
        << ReasonOf(result);
  }
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Path)) << "a temporary file was left";
  LabelDocumentOptions mono;
  mono.Font = "DejaVu Sans Mono";
  EXPECT_EQ(DrawJob(target, {RollStock(89, 28, 1), 1, 1}, mono).Failure, LabelFailure::None);
}

TEST(LabelDocument, FileIsReplacedWholeAtCloseAndKeepsModeAndLink) {
  ScratchFolder scratch;
  const std::string file = scratch.Path + "/labels.pdf";
  const std::string link = scratch.Path + "/printer";
  {
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0640);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "old job", 7), 7);
    close(fd);
  }
  ASSERT_EQ(symlink("labels.pdf", link.c_str()), 0);
  LabelDocumentTarget target;
  target.Path = link.c_str();
  LabelDocument* document = nullptr;
  ASSERT_EQ(OpenLabelDocument(target, {}, document).Failure, LabelFailure::None);
  BeginLabelPage(document, {100, 50});
  EndLabelPage(document);
  // Until the close the old job is all there is at the path, beside the temporary file.
  EXPECT_EQ(ReadFile(file), "old job");
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Path)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 3);
  ASSERT_EQ(CloseLabelDocument(document).Failure, LabelFailure::None);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(file).substr(0, 5), "%PDF-");
  EXPECT_EQ(ReadPdfPageSizes(link).size(), 1u);
  struct stat info = {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Path)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2) << "a temporary file was left";

  // A discarded document leaves the file as it was and no temporary file.
  ASSERT_EQ(OpenLabelDocument(target, {}, document).Failure, LabelFailure::None);
  BeginLabelPage(document, {100, 50});
  DiscardLabelDocument(document);
  EXPECT_EQ(ReadPdfPageSizes(file).size(), 1u);
  entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Path)) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 2);
}

TEST(LabelDocument, OutputFailuresAreReportedWithTheirErrno) {
  ScratchFolder scratch;
  // A folder that does not exist fails at the open.
  const std::string missing = scratch.Path + "/no/such/folder/labels.pdf";
  LabelDocumentTarget inMissing;
  inMissing.Path = missing.c_str();
  LabelDocument* document = nullptr;
  LabelDocumentOutcome opened = OpenLabelDocument(inMissing, {}, document);
  EXPECT_EQ(document, nullptr);
  EXPECT_EQ(opened.Failure, LabelFailure::Output);
  EXPECT_EQ(opened.Error, ENOENT);
  EXPECT_NE(ReasonOf(opened).find(missing), std::string::npos) << ReasonOf(opened);

  // A full device fails at the latest at the close, with ENOSPC.
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  LabelDocumentTarget onFull;
  onFull.Descriptor = full;
  LabelDocumentOutcome written = DrawJob(onFull, {RollStock(89, 28, 1), 5, 1});
  close(full);
  EXPECT_EQ(written.Failure, LabelFailure::Output);
  EXPECT_EQ(written.Error, ENOSPC);

  // A pipe whose reader has gone fails with EPIPE, not with a signal.
  struct sigaction ignore = {}, saved = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &saved);
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  close(ends[0]);
  LabelDocumentTarget onPipe;
  onPipe.Descriptor = ends[1];
  LabelDocumentOutcome piped = DrawJob(onPipe, {RollStock(89, 28, 1), 5, 1});
  close(ends[1]);
  sigaction(SIGPIPE, &saved, nullptr);
  EXPECT_EQ(piped.Failure, LabelFailure::Output);
  EXPECT_EQ(piped.Error, EPIPE);
}

TEST(LabelDocument, StreamsToAPipeAndToAWriter) {
  ScratchFolder scratch;
  const std::string path = scratch.Path + "/from-pipe.pdf";
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  std::thread reader([&] {
    std::string bytes;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(ends[0], buffer, sizeof buffer)) > 0)
      bytes.append(buffer, static_cast<size_t>(got));
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  });
  LabelDocumentTarget onPipe;
  onPipe.Descriptor = ends[1];
  LabelDocumentOutcome result = DrawJob(onPipe, {RollStock(89, 28, 1), 4, 1});
  close(ends[1]);
  reader.join();
  close(ends[0]);
  ASSERT_EQ(result.Failure, LabelFailure::None) << ReasonOf(result);
  EXPECT_EQ(ReadPdfPageSizes(path).size(), 4u);
  EXPECT_EQ(Squeezed(ReadPdfPageLines(path, 4)), RowLines(3, 1));

  // A writer that refuses ends the document with an output failure.
  LabelDocumentTarget refusing;
  refusing.Writer = [](void*, const unsigned char*, size_t) {
    errno = EIO;
    return false;
  };
  EXPECT_EQ(DrawJob(refusing, {RollStock(89, 28, 1), 2, 1}).Failure, LabelFailure::Output);
}

TEST(LabelDocument, PictureTakesOnePage) {
  ScratchFolder scratch;
  const std::string path = scratch.Path + "/two.png";
  LabelDocumentTarget target;
  target.Path = path.c_str();
  LabelDocumentOptions png;
  png.Kind = LabelDocumentKind::Png;
  LabelDocumentOutcome result = DrawJob(target, {RollStock(89, 28, 1), 2, 1}, png);
  EXPECT_EQ(result.Failure, LabelFailure::Drawing);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
