// The stock table against the makers' published sizes, margins and pitches, a sheet's labels
// placed where the PDF writer places them, and the sizes of one roll label.

#include "labels/stock_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "labels/stock_geometry.h"

namespace {

constexpr double Tolerance = 0.01;  // mm
constexpr double Inch = 25.4;

// A row as the maker publishes it: label size, labels across and down, page size, top and side
// margins, pitches. Sheets are laid out with equal margins left and right, top and bottom.
struct PublishedStock {
  const char* Name;
  StockKind Kind;
  double Width, Height;
  int Across;
  double PageWidth, PageHeight, Top, Side, PitchAcross, PitchDown;
  int Rows;
};

// clang-format off
constexpr PublishedStock Published[] = {
  // name              kind                   label w x h          across  page              top        side          pitch across  down       rows
  { "continuous",      StockKind::Continuous, 3.5*Inch, 15*Inch/16, 9,     0, 0,             0,         0,            3.6*Inch,     1.0*Inch,  0  },
  { "dymo-30252",      StockKind::Roll,       89, 28,               1,     0, 0,             0,         0,            0,            0,         0  },
  { "dymo-99010",      StockKind::Roll,       89, 28,               1,     0, 0,             0,         0,            0,            0,         0  },
  { "brother-dk11201", StockKind::Roll,       90, 29,               1,     0, 0,             0,         0,            0,            0,         0  },
  { "brother-dk11209", StockKind::Roll,       62, 29,               1,     0, 0,             0,         0,            0,            0,         0  },
  { "zebra-4x1",       StockKind::Roll,       4*Inch, 1*Inch,       1,     0, 0,             0,         0,            0,            0,         0  },
  { "zebra-4x2",       StockKind::Roll,       4*Inch, 2*Inch,       1,     0, 0,             0,         0,            0,            0,         0  },
  { "zebra-4x6",       StockKind::Roll,       4*Inch, 6*Inch,       1,     0, 0,             0,         0,            0,            0,         0  },
  { "avery-5160",      StockKind::Sheet,      2.625*Inch, 1*Inch,   3,     8.5*Inch, 11*Inch, 0.5*Inch, 0.1875*Inch,  2.75*Inch,    1.0*Inch,  10 },
  { "avery-l7160",     StockKind::Sheet,      63.5, 38.1,           3,     210, 297,         15.15,     7.21,         66.04,        38.1,      7  },
  { "avery-l7163",     StockKind::Sheet,      99.1, 38.1,           2,     210, 297,         15.15,     4.65,         101.6,        38.1,      7  },
};
// clang-format on

// Where the PDF writer puts label position (0-based) of grid row row on a page of stock, in mm.
struct PlacedMm {
  double X, Y, Width, Height;
};

PlacedMm PlaceOnSheet(const Stock& stock, int row, int position) {
  PortLanguageSettings settings;
  settings.Paper = stock;
  const StockGeometry geometry = GeometryOfStock(settings);
  const LabelBox box = PlaceLabel(geometry, geometry.Across, row, position).Box;
  return {box.XPt / PointsPerMm, box.YPt / PointsPerMm, box.WidthPt / PointsPerMm,
          box.HeightPt / PointsPerMm};
}

TEST(StockTableTest, EveryRowHasItsPublishedSizeAndGrid) {
  for (const PublishedStock& row : Published) {
    SCOPED_TRACE(row.Name);
    const Stock* stock = FindStock(row.Name);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock->Kind, row.Kind);
    EXPECT_NEAR(stock->LabelWidthMm, row.Width, Tolerance);
    EXPECT_NEAR(stock->LabelHeightMm, row.Height, Tolerance);
    EXPECT_EQ(stock->Across, row.Across);
    if (row.Kind == StockKind::Continuous) {
      EXPECT_NEAR(stock->Sheet.PitchAcrossMm, row.PitchAcross, Tolerance);
      EXPECT_NEAR(stock->Sheet.PitchDownMm, row.PitchDown, Tolerance);
    }
    if (row.Kind != StockKind::Sheet) continue;
    EXPECT_EQ(stock->Sheet.Rows, row.Rows);
    EXPECT_NEAR(stock->Sheet.PageWidthMm, row.PageWidth, Tolerance);
    EXPECT_NEAR(stock->Sheet.PageHeightMm, row.PageHeight, Tolerance);
    // The first label sits at the published margins; the last one leaves the same margins on the
    // far sides, so the grid is the maker's and fills the page as printed; the next grid row
    // starts the next page at the first label's place.
    const PlacedMm first = PlaceOnSheet(*stock, 0, 0);
    EXPECT_NEAR(first.X, row.Side, Tolerance);
    EXPECT_NEAR(first.Y, row.Top, Tolerance);
    const PlacedMm second = PlaceOnSheet(*stock, 0, 1);
    EXPECT_NEAR(second.X - first.X, row.PitchAcross, Tolerance);
    const PlacedMm below = PlaceOnSheet(*stock, 1, 0);
    EXPECT_NEAR(below.Y - first.Y, row.PitchDown, Tolerance);
    const PlacedMm last = PlaceOnSheet(*stock, row.Rows - 1, row.Across - 1);
    EXPECT_NEAR(row.PageWidth - (last.X + last.Width), row.Side, Tolerance);
    EXPECT_NEAR(row.PageHeight - (last.Y + last.Height), row.Top, Tolerance);
    const PlacedMm nextPage = PlaceOnSheet(*stock, row.Rows, 0);
    EXPECT_NEAR(nextPage.Y, first.Y, Tolerance);
    // Labels side by side never overlap.
    EXPECT_GE(second.X, first.X + first.Width);
  }
}

// A size written for one roll label, and the label it gives (0 x 0: refused).
struct SizeCase {
  const char* Text;
  double Width, Height;
};

// clang-format off
constexpr SizeCase SizeCases[] = {
  // text              width    height
  { "89x28mm",         89,      28     },
  { "4x1in",           101.6,   25.4   },
  { "2.25x1.25in",     57.15,   31.75  },
  { "101.6x152.4mm",   101.6,   152.4  },
  { "1000x1000mm",     1000,    1000   },
  { "1001x10mm",       0,       0      },  // larger than any printer
  { "0x28mm",          0,       0      },
  { "-89x28mm",        0,       0      },
  { "89x28",           0,       0      },  // no unit
  { "89x28cm",         0,       0      },
  { "89*28mm",         0,       0      },
  { "89x28mmx",        0,       0      },
  { "x28mm",           0,       0      },
  { "89x28 mm",        0,       0      },
  { "1e2x28mm",        0,       0      },
  { "DYMO-30252",      0,       0      },  // names are exact
};
// clang-format on

TEST(StockTableTest, ARollLabelIsMadeFromItsSize) {
  for (const SizeCase& row : SizeCases) {
    SCOPED_TRACE(row.Text);
    Stock stock;
    const bool made = ChooseStock(row.Text, stock);
    EXPECT_EQ(made, row.Width > 0);
    if (!made) continue;
    EXPECT_EQ(stock.Kind, StockKind::Roll);
    EXPECT_STREQ(stock.Name, row.Text);
    EXPECT_NEAR(stock.LabelWidthMm, row.Width, Tolerance);
    EXPECT_NEAR(stock.LabelHeightMm, row.Height, Tolerance);
  }
}

TEST(StockTableTest, ANamedStockIsChosenAsTheTableHasIt) {
  Stock stock;
  ASSERT_TRUE(ChooseStock("avery-l7160", stock));
  EXPECT_STREQ(stock.Name, "avery-l7160");
  EXPECT_EQ(stock.Sheet.Rows, 7);
}

}  // namespace
