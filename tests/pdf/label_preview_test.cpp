// The preview read back as pixels: the picture's size, every label's outline where the stock puts
// it, ink only inside labels that have text, a strip of at most ten rows, and a one-page PDF.

#include "pdf/label_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pdf_tools.h"
#include "support/png_picture.h"
#include "support/scratch_folder.h"

namespace {

// The one reason of a failed outcome, empty when it worked.
std::string ReasonOf(const Outcome& outcome) {
  return outcome.Reasons.empty() ? std::string() : outcome.Reasons[0];
}

// The preview picture's resolution in the tests: two pixels a point.
constexpr double PixelsPerInch = PicturePixelsPerInch;

// The lines every labelled position shows.
const std::string Lines[] = {"ACME Ltd", "PO Box 12", "Queenstown 9300", "", "Ærø"};

// A job of rows rows with columns labels from start (1-based) across stock.
PreviewJob FormJob(const StockGeometry& stock, int columns, int start, int rows) {
  PreviewJob job;
  job.Stock = stock;
  job.Positions = start - 1 + columns;
  job.RowCount = rows;
  job.ReadRow = [start, across = job.Positions](int, DrawnLabelText* positions) {
    for (int p = start - 1; p < across; ++p) {
      for (int i = 0; i < 5; ++i) positions[p].Lines[i] = Lines[i];
      positions[p].LineCount = 5;
    }
  };
  return job;
}

// Draws job as a PNG at path; true when it worked.
bool DrawPicture(const PreviewJob& job, const std::string& path) {
  LabelDocumentTarget target;
  target.Path = path.c_str();
  LabelDocumentOptions options;
  options.Kind = LabelDocumentKind::Png;
  options.PngPixelsPerInch = PixelsPerInch;
  LabelDocumentOutcome result = DrawPreview(target, options, job);
  EXPECT_EQ(result.Failure, LabelFailure::None) << ReasonOf(result);
  return result.Failure == LabelFailure::None;
}

TEST(LabelPreview, RollShowsItsFirstTenRowsWithOutlinesAndInkInLabelledPositions) {
  StockGeometry roll;
  roll.LabelWidthMm = 50;
  roll.LabelHeightMm = 25;
  roll.GapMm = 3;
  roll.RowGapMm = 3;
  roll.Across = 3;
  roll.LabelMarginMm = 1.5;
  ScratchFolder scratch;
  const std::string path = scratch.Path + "/roll.png";
  // Two labels from position 2 of 3, 40 rows: ten are shown.
  PreviewJob job = FormJob(roll, 2, 2, 40);
  ASSERT_TRUE(DrawPicture(job, path));
  Picture picture(path);
  ASSERT_TRUE(picture.Loaded());
  const double rowPt = (25 + 3) * PointsPerMm;
  EXPECT_EQ(picture.Width(),
            static_cast<int>((3 * 50 + 2 * 3) * PointsPerMm * PicturePixelsPerPoint + 0.5));
  EXPECT_EQ(picture.Height(),
            static_cast<int>((9 * rowPt + 25 * PointsPerMm) * PicturePixelsPerPoint + 0.5));
  for (int row = 0; row < 10; ++row) {
    for (int position = 0; position < 3; ++position) {
      SCOPED_TRACE("row " + std::to_string(row) + " position " + std::to_string(position));
      LabelPlace place = PlaceLabel(roll, 3, 0, position);
      place.Box.YPt += row * rowPt;
      ExpectOutline(picture, place.Box);
      const LabelBox& box = place.Box;
      const LabelMargins& m = place.Margins;
      int inside =
          picture.InkIn(box.XPt + m.LeftPt, box.YPt + m.TopPt, box.WidthPt - m.LeftPt - m.RightPt,
                        box.HeightPt - m.TopPt - m.BottomPt);
      int all = picture.InkIn(box.XPt, box.YPt, box.WidthPt, box.HeightPt);
      if (position == 0) {
        EXPECT_EQ(all, 0) << "the blank position has ink";
      } else {
        EXPECT_GT(inside, 200) << "a labelled position has no ink";
        EXPECT_EQ(all, inside) << "ink outside the printable area";
      }
    }
  }
  // The gaps between rows carry nothing.
  EXPECT_EQ(picture.InkIn(0, 25 * PointsPerMm + 0.5, 156 * PointsPerMm, 2), 0);
}

TEST(LabelPreview, ContinuousStockAtTenCpiAndSixLpi) {
  ScratchFolder scratch;
  const std::string path = scratch.Path + "/text.png";
  // Three across from column 1, four rows: four rows, each 1 in apart.
  ASSERT_TRUE(DrawPicture(FormJob(ContinuousStock(), 3, 1, 4), path));
  Picture picture(path);
  ASSERT_TRUE(picture.Loaded());
  EXPECT_EQ(picture.Width(), static_cast<int>((3 * 3.6 - 0.1) * 72 * PicturePixelsPerPoint + 0.5));
  EXPECT_EQ(picture.Height(), static_cast<int>((3 + 15.0 / 16) * 72 * PicturePixelsPerPoint + 0.5));
  // "Queenstown 9300" is 15 characters: at 7.2 points each its ink ends before 15 x 7.2 points
  // from where the line starts, and line 3 sits 2 x 12 points below line 1. The block of 34 x 5
  // characters (244.8 x 60 pt) is centred in the 252 x 67.5 pt label.
  const double left = (252 - 34 * 7.2) / 2;
  const double top = (67.5 - 60) / 2;
  for (int row = 0; row < 4; ++row) {
    double y = row * 72 + top;
    EXPECT_GT(picture.InkIn(left, y + 24, 15 * 7.2, 12), 100);
    EXPECT_EQ(picture.InkIn(left + 15 * 7.2 + 1, y + 24, 19 * 7.2 - 1, 12), 0) << "row " << row;
    // Line 4 is empty.
    EXPECT_EQ(picture.InkIn(left, y + 36 + 1, 34 * 7.2, 10), 0) << "row " << row;
  }
}

TEST(LabelPreview, ARollAtAPrintersPitchesIsDrawnAtThemNotFittedToTheLabel) {
  StockGeometry roll;
  roll.LabelWidthMm = 101.6;  // 4 x 2 in
  roll.LabelHeightMm = 50.8;
  roll.Across = 1;
  PreviewJob job = FormJob(roll, 1, 1, 1);
  // A 16-dot font at 203 dpi, five lines of 81 dots: 34 characters take 5.4 cm of the 4 in.
  job.CharPitchPt = 16 * 72.0 / 203;
  job.LinePitchPt = 81 * 72.0 / 203;
  ScratchFolder scratch;
  const std::string path = scratch.Path + "/pitches.png";
  ASSERT_TRUE(DrawPicture(job, path));
  Picture picture(path);
  ASSERT_TRUE(picture.Loaded());
  const double width = 101.6 * PointsPerMm;
  const double left = (width - 34 * job.CharPitchPt) / 2;
  const double top = (50.8 * PointsPerMm - 5 * job.LinePitchPt) / 2;
  const double line3 = top + 2 * job.LinePitchPt;
  // "Queenstown 9300": 15 characters at the pitch, and nothing after them on its line.
  EXPECT_GT(picture.InkIn(left, line3, 15 * job.CharPitchPt, job.LinePitchPt), 100);
  EXPECT_EQ(picture.InkIn(left + 15 * job.CharPitchPt + 1, line3,
                          width - left - 15 * job.CharPitchPt - 2, job.LinePitchPt),
            0);
  EXPECT_EQ(picture.InkIn(1, line3, left - 2, job.LinePitchPt), 0);
}

TEST(LabelPreview, SheetShowsItsFirstPageWithEveryLabelOutlined) {
  StockGeometry sheet;
  sheet.Form = StockForm::Sheet;
  sheet.LabelWidthMm = 66.675;
  sheet.LabelHeightMm = 25.4;
  sheet.PageWidthMm = 215.9;
  sheet.PageHeightMm = 279.4;
  sheet.TopMarginMm = 12.7;
  sheet.LeftMarginMm = 4.7625;
  sheet.HorizontalPitchMm = 69.85;
  sheet.VerticalPitchMm = 25.4;
  sheet.Across = 3;
  sheet.Down = 10;
  sheet.LabelMarginMm = 1.5;
  ScratchFolder scratch;
  const std::string png = scratch.Path + "/sheet.png";
  // Two across for four rows: eight labels with text, the rest of the page's 30 outlined.
  ASSERT_TRUE(DrawPicture(FormJob(sheet, 2, 1, 4), png));
  Picture picture(png);
  ASSERT_TRUE(picture.Loaded());
  EXPECT_EQ(picture.Width(), static_cast<int>(612 * PicturePixelsPerPoint + 0.5));
  EXPECT_EQ(picture.Height(), static_cast<int>(792 * PicturePixelsPerPoint + 0.5));
  for (int row = 0; row < 10; ++row) {
    for (int position = 0; position < 3; ++position) {
      SCOPED_TRACE("row " + std::to_string(row) + " position " + std::to_string(position));
      LabelPlace place = PlaceLabel(sheet, 2, row, position);
      ExpectOutline(picture, place.Box);
      int ink = picture.InkIn(place.Box.XPt, place.Box.YPt, place.Box.WidthPt, place.Box.HeightPt);
      if (row < 4 && position < 2) {
        EXPECT_GT(ink, 200);
      } else {
        EXPECT_EQ(ink, 0);
      }
    }
  }

  // The same as a PDF: one page of the sheet's size with the four rows' text.
  const std::string pdf = scratch.Path + "/sheet.pdf";
  LabelDocumentTarget target;
  target.Path = pdf.c_str();
  ASSERT_EQ(DrawPreview(target, {}, FormJob(sheet, 2, 1, 4)).Failure, LabelFailure::None);
  std::vector<PdfPageSize> pages = ReadPdfPageSizes(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NEAR(pages[0].Width, 612, 0.05);
  EXPECT_EQ(ReadPdfPageLines(pdf, 1).size(), 4u * 4);

  // More labels across than the sheet has is refused before anything is written.
  const std::string wide = scratch.Path + "/wide.png";
  LabelDocumentTarget wideTarget;
  wideTarget.Path = wide.c_str();
  EXPECT_EQ(DrawPreview(wideTarget, {}, FormJob(sheet, 3, 2, 1)).Failure, LabelFailure::Drawing);
}

}  // namespace
