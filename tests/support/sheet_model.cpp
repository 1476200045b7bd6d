// The model of the printed sheets, from the label's geometry.

#include "support/sheet_model.h"

#include <strings.h>

#include "form/label_geometry.h"

namespace {

// The line end after print line n (1..5) of a label row.
std::string LineEndAfter(int n) {
  const auto* bytes = reinterpret_cast<const char*>(n < MessageLineCount ? LineEnd : RowEnd);
  return std::string(bytes, n < MessageLineCount ? sizeof LineEnd : sizeof RowEnd);
}

// text without its trailing blanks.
std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// The pieces of text between its line breaks.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// The field of record that reference name stands for.
std::string FieldFor(const Record& record, const std::string& name,
                     const std::vector<std::string>& header) {
  size_t index = header.size();
  if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
    index = std::stoul(name) - 1;
  } else {
    for (size_t i = 0; i < header.size() && index == header.size(); ++i)
      if (header[i] == name) index = i;
    for (size_t i = 0; i < header.size() && index == header.size(); ++i)
      if (strcasecmp(header[i].c_str(), name.c_str()) == 0) index = i;
  }
  return index < record.size() ? record[index] : "";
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

std::vector<Record> ModelMerge(const std::vector<Record>& records,
                               const std::vector<std::string>& lines,
                               const std::vector<std::string>& header) {
  std::vector<Record> labels;
  for (const Record& record : records) {
    Record label;
    for (const std::string& line : lines) {
      std::string merged;
      for (size_t at = 0; at < line.size(); ++at) {
        if ((line[at] == '{' || line[at] == '}') && at + 1 < line.size() &&
            line[at + 1] == line[at]) {
          merged += line[at++];
        } else if (line[at] == '{') {
          const size_t close = line.find('}', at);
          merged += FieldFor(record, line.substr(at + 1, close - at - 1), header);
          at = close;
        } else {
          merged += line[at];
        }
      }
      for (const std::string& piece : SplitLines(merged)) {
        if (piece.find_first_not_of(" \t") != std::string::npos) label.push_back(TrimEnd(piece));
      }
    }
    labels.push_back(label);
  }
  return labels;
}

std::vector<Record> ModelFieldLines(const std::vector<Record>& records) {
  std::vector<Record> labels;
  for (const Record& record : records) {
    Record label;
    for (const std::string& field : record) {
      for (const std::string& piece : SplitLines(field)) label.push_back(TrimEnd(piece));
    }
    while (!label.empty() && label.back().empty()) label.pop_back();
    labels.push_back(label);
  }
  return labels;
}
