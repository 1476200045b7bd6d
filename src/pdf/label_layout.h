#pragma once
// Where the labels of a job go on the pages of a document, from the stock's geometry in
// millimetres: a roll gives one page per label row, the page the row's size; a sheet gives pages
// of its grid, its rows filled in reading order; the continuous stock of a text printer is drawn
// as its strip. Plain arithmetic over the numbers of the stock table.

#include "pdf/label_document.h"

// The kinds of stock.
enum class StockForm {
  Roll,        // labels across a roll, one row a page
  Sheet,       // a page with a grid of labels
  Continuous,  // a text printer's fanfold stock, labels at 10 cpi and 6 lpi
};

// A stock's geometry, in millimetres, as the stock table and a port's settings give it.
struct StockGeometry {
  StockForm Form = StockForm::Roll;
  double LabelWidthMm = 0;
  double LabelHeightMm = 0;
  double GapMm = 2;          // roll: between labels across; continuous: across too
  double RowGapMm = 0;       // roll and continuous: between label rows, for a strip
  double OffsetRightMm = 0;  // the printer's own offset of everything, negative allowed
  double OffsetDownMm = 0;
  double LabelMarginMm = 0;  // kept clear of text inside each label
  // The unprintable edges of the page (a queue's reported margins), kept clear of text.
  double PageMarginLeftMm = 0;
  double PageMarginTopMm = 0;
  double PageMarginRightMm = 0;
  double PageMarginBottomMm = 0;
  // Sheet only: the page, where the grid starts, how far apart the labels are, and how many.
  double PageWidthMm = 0;
  double PageHeightMm = 0;
  double TopMarginMm = 0;   // to the top edge of the first row
  double LeftMarginMm = 0;  // to the left edge of the first column
  double HorizontalPitchMm = 0;
  double VerticalPitchMm = 0;
  int Across = 1;  // labels across; a roll's or the continuous stock's most positions
  int Down = 1;    // label rows on a sheet
};

// Points in a millimetre.
inline constexpr double PointsPerMm = 72.0 / 25.4;

// The continuous stock of a text printer: 3.5 in x 15/16 in labels 36 characters apart at
// 10 cpi (3.6 in) and six lines apart at 6 lpi (1 in), 1 to 9 across.
StockGeometry ContinuousStock();

// Where one label of a job goes: its page, its box and the margins that keep its text printable.
struct LabelPlace {
  int Page = 0;
  LabelBox Box;
  LabelMargins Margins;
};

// True when rows of positions labels across fit the stock (a sheet has only so many columns).
bool PositionsFitStock(const StockGeometry& stock, int positions);

// The label rows on one page: one on a roll, the grid's rows on a sheet.
int LabelRowsPerPage(const StockGeometry& stock);

// The size of the pages for rows of positions labels across: a roll row's size (positions x
// width and the gaps between, x height), a sheet's page.
LabelPageSize PageSizeFor(const StockGeometry& stock, int positions);

// The place of label position (0-based) of label row row (0-based) for rows of positions across.
LabelPlace PlaceLabel(const StockGeometry& stock, int positions, int row, int position);
