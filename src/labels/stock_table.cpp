// The stock table, laid out like the makers' charts, and the sizes of one roll label.

#include "labels/stock_table.h"

#include <charconv>
#include <cstring>

namespace {

// Millimetres in an inch.
constexpr double MmPerInch = 25.4;

// Page sizes: ISO 216 A4 and US Letter.
constexpr double A4WidthMm = 210.0;
constexpr double A4HeightMm = 297.0;
constexpr double LetterWidthMm = 8.5 * MmPerInch;
constexpr double LetterHeightMm = 11.0 * MmPerInch;

// Largest side of a label made from a size.
constexpr double LargestSideMm = 1000.0;

constexpr double In(double inches) { return inches * MmPerInch; }

// Sizes and grids from the makers' published templates: DYMO LabelWriter label guide, Brother DK
// roll specifications, Zebra direct thermal rolls (4 x 1 in, 4 x 2 in, and the 4 x 6 in shipping
// label), Avery product templates (5160: 3/16 in side and 1/2 in top margins, 2.75 in across and
// 1 in down; L7160: 7.21 mm side and 15.15 mm top margins, 66.04 mm across, 38.1 mm down; L7163:
// 4.65 mm side and 15.15 mm top margins, 101.6 mm across, 38.1 mm down). The continuous stock is
// 3.5 x 15/16 in labels 1 in apart down (6 lines at 6 lpi) and 3.6 in apart across (36
// characters at 10 cpi).
// clang-format off
constexpr Stock StockTable[] = {
  // name              kind                   across  width       height       sheet: page width, height, top, left, pitch across, pitch down, rows
  { "continuous",      StockKind::Continuous, 9,      In(3.5),    In(15.0/16), { 0, 0, 0, 0, In(3.6), In(1.0), 0 } },
  { "dymo-30252",      StockKind::Roll,       1,      89.0,       28.0,        {} },
  { "dymo-99010",      StockKind::Roll,       1,      89.0,       28.0,        {} },
  { "brother-dk11201", StockKind::Roll,       1,      90.0,       29.0,        {} },
  { "brother-dk11209", StockKind::Roll,       1,      62.0,       29.0,        {} },
  { "zebra-4x1",       StockKind::Roll,       1,      In(4.0),    In(1.0),     {} },
  { "zebra-4x2",       StockKind::Roll,       1,      In(4.0),    In(2.0),     {} },
  { "zebra-4x6",       StockKind::Roll,       1,      In(4.0),    In(6.0),     {} },
  { "avery-5160",      StockKind::Sheet,      3,      In(2.625),  In(1.0),     { LetterWidthMm, LetterHeightMm, In(0.5), In(0.1875), In(2.75), In(1.0), 10 } },
  { "avery-l7160",     StockKind::Sheet,      3,      63.5,       38.1,        { A4WidthMm, A4HeightMm, 15.15, 7.21, 66.04, 38.1, 7 } },
  { "avery-l7163",     StockKind::Sheet,      2,      99.1,       38.1,        { A4WidthMm, A4HeightMm, 15.15, 4.65, 101.6, 38.1, 7 } },
};
// clang-format on

// Units a made size may be given in, and millimetres per unit.
struct SizeUnit {
  const char* Suffix;
  double MmPerUnit;
};

constexpr SizeUnit SizeUnits[] = {{"mm", 1.0}, {"in", MmPerInch}};

// Labels across a roll made from a size: as many as a row of the form holds.
constexpr int MadeRollAcross = 9;

// Reads a positive decimal number that fills text whole.
bool ReadSide(std::string_view text, double& value) {
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  return error == std::errc() && end == text.data() + text.size() && value > 0;
}

}  // namespace

const Stock* FindStock(std::string_view name) {
  for (const Stock& stock : StockTable) {
    if (name == stock.Name) return &stock;
  }
  return nullptr;
}

const Stock* StockRows(int& count) {
  count = static_cast<int>(sizeof StockTable / sizeof StockTable[0]);
  return StockTable;
}

const Stock& ContinuousStockRow() { return StockTable[0]; }

bool ChooseStock(std::string_view name, Stock& stock) {
  if (const Stock* row = FindStock(name)) {
    stock = *row;
    return true;
  }
  if (name.size() >= sizeof stock.Name) return false;
  for (const SizeUnit& unit : SizeUnits) {
    const std::string_view suffix = unit.Suffix;
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
    std::string_view size = name.substr(0, name.size() - suffix.size());
    size_t cross = size.find('x');
    double width = 0;
    double height = 0;
    if (cross == std::string_view::npos || !ReadSide(size.substr(0, cross), width) ||
        !ReadSide(size.substr(cross + 1), height))
      return false;
    width *= unit.MmPerUnit;
    height *= unit.MmPerUnit;
    if (width > LargestSideMm || height > LargestSideMm) return false;
    stock = {{}, StockKind::Roll, MadeRollAcross, width, height, {}};
    std::memcpy(stock.Name, name.data(), name.size());
    return true;
  }
  return false;
}

bool RowFitsStock(const Stock& stock, int positions) {
  return stock.Kind != StockKind::Sheet || positions <= stock.Across;
}
