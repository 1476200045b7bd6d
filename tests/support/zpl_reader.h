#pragma once
// A strict reading of the ZPL that the zpl language writes, independent of the writer: every
// command is one of the few it may emit, with its arguments in range, or the reading fails with
// the place and the reason.

#include <string>
#include <vector>

// One text field: its origin, its font and its text with the ^FH escapes undone (UTF-8).
struct ZplField {
  int X = 0;
  int Y = 0;
  char Font = 0;
  int Height = 0;
  int Width = 0;
  std::string Text;
};

// One format, ^XA to ^XZ.
struct ZplLabelFormat {
  bool Utf8 = false;  // ^CI28
  int PrintWidth = -1;
  int LabelLength = -1;
  int HomeX = 0;
  int HomeY = 0;
  long long Copies = 1;  // ^PQ
  std::vector<ZplField> Fields;
};

// The formats of a stream, or Error (with the byte offset) when it is not what the writer emits.
struct ZplReading {
  std::vector<ZplLabelFormat> Formats;
  std::string Error;
};

ZplReading ReadZpl(const std::string& stream);

// The labels a stream prints: the sum of its formats' copies.
long long PrintedLabels(const ZplReading& reading);
