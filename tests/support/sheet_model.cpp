// The model of the printed sheets, from the label's geometry.

#include "support/sheet_model.h"

#include "form/label_geometry.h"

namespace {

// The line end after print line n (1..5) of a label row.
std::string LineEndAfter(int n) {
  const auto* bytes = reinterpret_cast<const char*>(n < MessageLineCount ? LineEnd : RowEnd);
  return std::string(bytes, n < MessageLineCount ? sizeof LineEnd : sizeof RowEnd);
}

}  // namespace

std::vector<std::string> ModelRowPieces(const std::vector<Record>& labels, int start) {
  std::vector<std::string> pieces;
  for (int n = 1; n <= MessageLineCount; ++n) {
    for (int blank = 1; blank < start; ++blank)
      pieces.emplace_back(static_cast<size_t>(PositionPitch), ' ');
    for (const Record& label : labels) {
      std::string text = static_cast<size_t>(n) <= label.size() ? label[n - 1] : "";
      text.resize(static_cast<size_t>(LabelLineWidth), ' ');
      text.resize(static_cast<size_t>(PositionPitch), ' ');
      pieces.push_back(text);
    }
    pieces.push_back(LineEndAfter(n));
  }
  return pieces;
}

std::string ModelRow(const std::vector<Record>& labels, int start) {
  std::string row;
  for (const std::string& piece : ModelRowPieces(labels, start)) row += piece;
  return row;
}

std::string ModelFormSheet(const Record& label, int columns, int start, int rows) {
  const std::string row = ModelRow(std::vector<Record>(static_cast<size_t>(columns), label), start);
  std::string sheet;
  for (int i = 0; i < rows; ++i) sheet += row;
  return sheet;
}

std::string ModelTestLabel() {
  const std::string line(static_cast<size_t>(LabelLineWidth), 'X');
  std::string label;
  for (int n = 1; n <= MessageLineCount; ++n) label += line + LineEndAfter(n);
  return label;
}

std::string ModelSheet(const std::vector<Record>& records, int copies, int columns, int start) {
  std::vector<Record> labels;
  for (const Record& record : records) labels.insert(labels.end(), copies, record);
  while (labels.size() % columns != 0) labels.emplace_back();
  std::string sheet;
  for (size_t row = 0; row < labels.size(); row += columns)
    sheet += ModelRow({labels.begin() + row, labels.begin() + row + columns}, start);
  return sheet;
}
