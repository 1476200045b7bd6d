// The arithmetic of label places: millimetres of the stock to points on the pages.

#include "pdf/label_layout.h"

#include <algorithm>

namespace {

// Millimetres in an inch.
constexpr double MmPerInch = 25.4;

// The width of a row of positions labels with the gaps between them, in millimetres.
double RowWidthMm(const StockGeometry& stock, int positions) {
  return positions * stock.LabelWidthMm + (positions - 1) * stock.GapMm;
}

// The margins that keep text inside box, inside the label's own margin and inside the page's
// printable area.
LabelMargins MarginsFor(const StockGeometry& stock, const LabelBox& box, LabelPageSize page) {
  double label = stock.LabelMarginMm * PointsPerMm;
  double left = stock.PageMarginLeftMm * PointsPerMm;
  double top = stock.PageMarginTopMm * PointsPerMm;
  double right = page.WidthPt - stock.PageMarginRightMm * PointsPerMm;
  double bottom = page.HeightPt - stock.PageMarginBottomMm * PointsPerMm;
  LabelMargins margins;
  margins.LeftPt = std::max(label, left - box.XPt);
  margins.TopPt = std::max(label, top - box.YPt);
  margins.RightPt = std::max(label, box.XPt + box.WidthPt - right);
  margins.BottomPt = std::max(label, box.YPt + box.HeightPt - bottom);
  return margins;
}

}  // namespace

StockGeometry ContinuousStock() {
  StockGeometry stock;
  stock.Form = StockForm::Continuous;
  stock.LabelWidthMm = 3.5 * MmPerInch;
  stock.LabelHeightMm = 15.0 / 16 * MmPerInch;
  stock.GapMm = 0.1 * MmPerInch;
  stock.RowGapMm = 1.0 / 16 * MmPerInch;
  stock.Across = 9;
  return stock;
}

bool PositionsFitStock(const StockGeometry& stock, int positions) {
  return positions >= 1 && positions <= stock.Across;
}

int LabelRowsPerPage(const StockGeometry& stock) {
  return stock.Form == StockForm::Sheet ? std::max(stock.Down, 1) : 1;
}

LabelPageSize PageSizeFor(const StockGeometry& stock, int positions) {
  if (stock.Form == StockForm::Sheet) {
    return {stock.PageWidthMm * PointsPerMm, stock.PageHeightMm * PointsPerMm};
  }
  return {RowWidthMm(stock, positions) * PointsPerMm, stock.LabelHeightMm * PointsPerMm};
}

LabelPlace PlaceLabel(const StockGeometry& stock, int positions, int row, int position) {
  LabelPlace place;
  double xMm = stock.OffsetRightMm;
  double yMm = stock.OffsetDownMm;
  if (stock.Form == StockForm::Sheet) {
    int rows = LabelRowsPerPage(stock);
    place.Page = row / rows;
    xMm += stock.LeftMarginMm + position * stock.HorizontalPitchMm;
    yMm += stock.TopMarginMm + (row % rows) * stock.VerticalPitchMm;
  } else {
    place.Page = row;
    xMm += position * (stock.LabelWidthMm + stock.GapMm);
  }
  place.Box = {xMm * PointsPerMm, yMm * PointsPerMm, stock.LabelWidthMm * PointsPerMm,
               stock.LabelHeightMm * PointsPerMm};
  place.Margins = MarginsFor(stock, place.Box, PageSizeFor(stock, positions));
  return place;
}
