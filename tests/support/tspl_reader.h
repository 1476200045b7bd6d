#pragma once
// A strict reading of the TSPL that the tspl language writes, independent of the writer: every
// line is one of the few commands it may emit, CR LF ended, with its arguments in range, in the
// order a job has them, or the reading fails with the place and the reason.

#include <string>
#include <vector>

// One text line of a label: its origin, font and magnification, and its bytes with the \["]
// escapes undone; a TEXT cut where a backslash meets '[' is joined again.
struct TsplText {
  int X = 0;
  int Y = 0;
  char Font = 0;
  int Magnification = 1;
  std::string Text;
};

// One image, SIZE to PRINT.
struct TsplImage {
  double WidthMm = 0;
  double HeightMm = 0;
  double GapMm = 0;
  long long Copies = 0;  // PRINT m,n: m times n
  std::vector<TsplText> Texts;
};

// The setup and images of a stream, or Error (with the line) when it is not what the writer
// emits.
struct TsplReading {
  int ReferenceX = -1;
  int ReferenceY = -1;
  bool Cp437 = false;  // CODEPAGE 437
  std::vector<TsplImage> Images;
  std::string Error;
};

TsplReading ReadTspl(const std::string& stream);

// The width of one cell of built-in font (1..5) at magnification 1, in dots; 0 for another font.
int TsplFontWidth(char font);
