#pragma once
// Label stock: the continuous stock of a text printer, rolls of thermal labels and sheets of
// labels for office printers, with their sizes in millimetres; looked up by name, or made from a
// "WxHmm" / "WxHin" size for one roll label.

#include <string_view>

// How labels sit on a stock.
enum class StockKind {
  Continuous,  // fanfold text stock: rows of labels, positions 36 characters apart
  Roll,        // a roll of labels, one row after the other
  Sheet,       // a page holding a grid of labels
};

// A page of labels: the page, the top-left label's corner and the pitches between labels.
struct SheetGrid {
  double PageWidthMm = 0;
  double PageHeightMm = 0;
  double TopMm = 0;          // page top edge to the first row's top edge
  double LeftMm = 0;         // page left edge to the first column's left edge
  double PitchAcrossMm = 0;  // left edge to left edge of labels side by side
  double PitchDownMm = 0;    // top edge to top edge of labels one above the other
  int Rows = 0;              // label rows on a page
};

// Longest stock name, "WxHmm" sizes included, with its terminating NUL.
inline constexpr int StockNameSize = 32;

// One stock: its name, its kind, how many labels lie across and one label's size.
struct Stock {
  char Name[StockNameSize] = {};
  StockKind Kind = StockKind::Roll;
  int Across = 1;  // most labels side by side
  double LabelWidthMm = 0;
  double LabelHeightMm = 0;
  SheetGrid Sheet;  // for Sheet only
};

// The stock named name in the table; null when the table has none of that name.
const Stock* FindStock(std::string_view name);

// The rows of the stock table, in its order; count receives how many.
const Stock* StockRows(int& count);

// The stock of the table's text printer, "continuous".
const Stock& ContinuousStockRow();

// Reads a stock name or a roll label size "WxHmm" / "WxHin" (decimals allowed, each side above 0
// and at most 1000 mm) into stock; false when it is neither.
bool ChooseStock(std::string_view name, Stock& stock);

// True when a row of positions labels across can be printed on stock: a sheet holds no more than
// its labels across; a roll or the continuous stock takes a wider row label after label.
bool RowFitsStock(const Stock& stock, int positions);
