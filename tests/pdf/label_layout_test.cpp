// Label places from stock geometry: pages, boxes and printable margins for roll and sheet stock.

#include "pdf/label_layout.h"

#include <gtest/gtest.h>

namespace {

// Millimetres to points.
double Pt(double mm) { return mm * PointsPerMm; }

TEST(LabelLayout, PlacesLabelsOnRollsAndSheets) {
  StockGeometry roll;
  roll.LabelWidthMm = 50;
  roll.LabelHeightMm = 25;
  roll.GapMm = 3;
  roll.Across = 3;
  roll.OffsetRightMm = 1;
  roll.OffsetDownMm = -0.5;
  roll.LabelMarginMm = 2;

  StockGeometry sheet;
  sheet.Form = StockForm::Sheet;
  sheet.LabelWidthMm = 63.5;
  sheet.LabelHeightMm = 38.1;
  sheet.PageWidthMm = 210;
  sheet.PageHeightMm = 297;
  sheet.TopMarginMm = 15.15;
  sheet.LeftMarginMm = 7.25;
  sheet.HorizontalPitchMm = 66.04;
  sheet.VerticalPitchMm = 38.1;
  sheet.Across = 3;
  sheet.Down = 7;

  struct Case {
    const char* Name;
    const StockGeometry& Stock;
    int Positions, Row, Position;
    int Page;
    double XMm, YMm;
  };
  const Case cases[] = {
      // name                           stock  across row pos  page  x mm                y mm
      {"roll: first label", roll, 3, 0, 0, 0, 1, -0.5},
      {"roll: third across", roll, 3, 0, 2, 0, 1 + 2 * 53, -0.5},
      {"roll: every row a page", roll, 3, 41, 1, 41, 1 + 53, -0.5},
      {"sheet: first label", sheet, 3, 0, 0, 0, 7.25, 15.15},
      {"sheet: last of the first page", sheet, 3, 6, 2, 0, 7.25 + 2 * 66.04, 15.15 + 6 * 38.1},
      {"sheet: the second page", sheet, 3, 7, 1, 1, 7.25 + 66.04, 15.15},
      {"sheet: row 17", sheet, 2, 16, 0, 2, 7.25, 15.15 + 2 * 38.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LabelPlace place = PlaceLabel(c.Stock, c.Positions, c.Row, c.Position);
    EXPECT_EQ(place.Page, c.Page);
    EXPECT_NEAR(place.Box.XPt, Pt(c.XMm), 1e-6);
    EXPECT_NEAR(place.Box.YPt, Pt(c.YMm), 1e-6);
    EXPECT_NEAR(place.Box.WidthPt, Pt(c.Stock.LabelWidthMm), 1e-6);
    EXPECT_NEAR(place.Box.HeightPt, Pt(c.Stock.LabelHeightMm), 1e-6);
  }
  EXPECT_NEAR(PageSizeFor(roll, 3).WidthPt, Pt(3 * 50 + 2 * 3), 1e-6);
  EXPECT_NEAR(PageSizeFor(roll, 1).WidthPt, Pt(50), 1e-6);
  EXPECT_NEAR(PageSizeFor(roll, 3).HeightPt, Pt(25), 1e-6);
  EXPECT_NEAR(PageSizeFor(sheet, 2).WidthPt, Pt(210), 1e-6);
  EXPECT_EQ(LabelRowsPerPage(roll), 1);
  EXPECT_EQ(LabelRowsPerPage(sheet), 7);
  EXPECT_TRUE(PositionsFitStock(sheet, 3));
  EXPECT_FALSE(PositionsFitStock(sheet, 4));
  EXPECT_FALSE(PositionsFitStock(roll, 0));
}

TEST(LabelLayout, TextStaysInsideTheLabelsMarginAndThePagesPrintableArea) {
  // An 89 x 28 mm label on a queue that cannot print the outer 3 mm left and right or 1 mm at
  // the top: the queue's edge wins where it is wider than the label's own 2 mm.
  StockGeometry roll;
  roll.LabelWidthMm = 89;
  roll.LabelHeightMm = 28;
  roll.LabelMarginMm = 2;
  roll.PageMarginLeftMm = 3;
  roll.PageMarginRightMm = 3;
  roll.PageMarginTopMm = 1;
  LabelPlace place = PlaceLabel(roll, 1, 0, 0);
  EXPECT_NEAR(place.Margins.LeftPt, Pt(3), 1e-6);
  EXPECT_NEAR(place.Margins.RightPt, Pt(3), 1e-6);
  EXPECT_NEAR(place.Margins.TopPt, Pt(2), 1e-6);
  EXPECT_NEAR(place.Margins.BottomPt, Pt(2), 1e-6);
  // Shifted 2 mm right by the printer's offset, the label's right side is further in.
  roll.OffsetRightMm = 2;
  place = PlaceLabel(roll, 1, 0, 0);
  EXPECT_NEAR(place.Margins.LeftPt, Pt(2), 1e-6);
  EXPECT_NEAR(place.Margins.RightPt, Pt(5), 1e-6);
}

TEST(LabelLayout, ContinuousStockIsTenCharactersAndSixLinesAnInch) {
  StockGeometry stock = ContinuousStock();
  EXPECT_EQ(stock.Form, StockForm::Continuous);
  EXPECT_NEAR(Pt(stock.LabelWidthMm), 3.5 * 72, 1e-6);
  EXPECT_NEAR(Pt(stock.LabelHeightMm), 15.0 / 16 * 72, 1e-6);
  // Positions 36 characters apart, rows six lines apart.
  EXPECT_NEAR(PlaceLabel(stock, 9, 0, 1).Box.XPt, 36 * 7.2, 1e-6);
  EXPECT_NEAR(Pt(stock.LabelHeightMm + stock.RowGapMm), 6 * 12.0, 1e-6);
  EXPECT_TRUE(PositionsFitStock(stock, 9));
  EXPECT_FALSE(PositionsFitStock(stock, 10));
}

}  // namespace
