// The model of a list's sheet.

#include "support/list_model.h"

std::string ModelSheet(const std::vector<Record>& records, int copies, int columns, int start) {
  std::vector<Record> labels;
  for (const Record& record : records) labels.insert(labels.end(), copies, record);
  while (labels.size() % columns != 0) labels.emplace_back();
  std::string sheet;
  for (size_t row = 0; row < labels.size(); row += columns) {
    for (size_t line = 0; line < 5; ++line) {
      sheet.append(36 * (start - 1), ' ');
      for (int column = 0; column < columns; ++column) {
        const Record& label = labels[row + column];
        const std::string text = line < label.size() ? label[line] : "";
        sheet += text;
        sheet.append(36 - text.size(), ' ');
      }
      sheet += line < 4 ? "\r\n" : "\n\r\n";
    }
  }
  return sheet;
}
