// From the stock table to the drawing's geometry. Where a destination gives no margins, the
// margins are the program's own: on a roll of one label across (the rolls of the DYMO and Brother
// driver queues) those of the DYMO LabelWriter driver's printable area, 1.5 mm at the long edges
// and 5.9 mm at each end of the label's length, where the driver cuts text off; on a wider roll
// 1.5 mm inside every label; on a sheet an office printer's unprintable edge of 5 mm and 2 mm
// inside every label. On the media a CUPS queue or IPP printer gave, its own margins and ours.

#include "labels/stock_geometry.h"

namespace {

// Roll labels: kept clear at the ends of the label's length and at its long edges.
constexpr double RollEndMarginMm = 5.9;
constexpr double RollEdgeMarginMm = 1.5;

// Sheets: the printer's unprintable edge of the page, and a label's own clear border.
constexpr double SheetPageMarginMm = 5.0;
constexpr double SheetLabelMarginMm = 2.0;

// Kept clear inside the printable area a destination gives, so that no text touches its edge.
constexpr double OwnMarginMm = 1.5;

// Whether a page of width x height lies turned on media of mediaWidth x mediaHeight: one is
// landscape and the other portrait.
bool LiesTurned(double width, double height, const PrinterMedia& media) {
  return (width > height) != (media.WidthMm > media.HeightMm) && width != height;
}

}  // namespace

StockGeometry PlacesOfStock(const PortLanguageSettings& settings) {
  const Stock& stock = settings.Paper;
  StockGeometry geometry;
  geometry.LabelWidthMm = stock.LabelWidthMm;
  geometry.LabelHeightMm = stock.LabelHeightMm;
  geometry.GapMm = settings.GapMm;
  geometry.RowGapMm = settings.GapMm;
  geometry.OffsetRightMm = settings.OffsetRightMm;
  geometry.OffsetDownMm = settings.OffsetDownMm;
  geometry.Across = stock.Across > 0 ? stock.Across : 1;
  if (stock.Kind != StockKind::Sheet) {
    geometry.Form = StockForm::Roll;
    return geometry;
  }
  const SheetGrid& grid = stock.Sheet;
  geometry.Form = StockForm::Sheet;
  geometry.PageWidthMm = grid.PageWidthMm;
  geometry.PageHeightMm = grid.PageHeightMm;
  geometry.TopMarginMm = grid.TopMm;
  geometry.LeftMarginMm = grid.LeftMm;
  geometry.HorizontalPitchMm = grid.PitchAcrossMm;
  geometry.VerticalPitchMm = grid.PitchDownMm;
  geometry.Down = grid.Rows;
  return geometry;
}

StockGeometry GeometryOfStock(const PortLanguageSettings& settings) {
  StockGeometry geometry = PlacesOfStock(settings);
  if (geometry.Form == StockForm::Roll) {
    geometry.LabelMarginMm = RollEdgeMarginMm;
    if (geometry.Across == 1) {
      geometry.PageMarginLeftMm = RollEndMarginMm;
      geometry.PageMarginRightMm = RollEndMarginMm;
    }
    return geometry;
  }
  geometry.LabelMarginMm = SheetLabelMarginMm;
  geometry.PageMarginLeftMm = SheetPageMarginMm;
  geometry.PageMarginTopMm = SheetPageMarginMm;
  geometry.PageMarginRightMm = SheetPageMarginMm;
  geometry.PageMarginBottomMm = SheetPageMarginMm;
  return geometry;
}

StockGeometry GeometryOnMedia(const PortLanguageSettings& settings, const PrinterMedia& media) {
  StockGeometry geometry = GeometryOfStock(settings);
  if (!media.Named || !media.HasMargins) return geometry;
  const bool oneAcross = geometry.Form == StockForm::Roll && geometry.Across == 1;
  const double width =
      geometry.Form == StockForm::Sheet ? geometry.PageWidthMm : geometry.LabelWidthMm;
  const double height =
      geometry.Form == StockForm::Sheet ? geometry.PageHeightMm : geometry.LabelHeightMm;
  // A page turned on the media is turned by the queue's filters one way or the other: each end
  // keeps the larger of the media's two ends clear, each side the larger of its two sides.
  double left = media.LeftMm, right = media.RightMm, top = media.TopMm, bottom = media.BottomMm;
  if (LiesTurned(width, height, media)) {
    const double ends = top > bottom ? top : bottom;
    const double sides = left > right ? left : right;
    left = right = ends;
    top = bottom = sides;
  }
  if (oneAcross) {
    const bool turned = LiesTurned(width, height, media);
    geometry.LabelWidthMm = turned ? media.HeightMm : media.WidthMm;
    geometry.LabelHeightMm = turned ? media.WidthMm : media.HeightMm;
    geometry.LabelMarginMm = 0;
  }
  geometry.PageMarginLeftMm = left + OwnMarginMm;
  geometry.PageMarginRightMm = right + OwnMarginMm;
  geometry.PageMarginTopMm = top + OwnMarginMm;
  geometry.PageMarginBottomMm = bottom + OwnMarginMm;
  return geometry;
}
