#pragma once
// A strict reading of the EPL2 that the epl language writes, independent of the writer: every line
// is one of the few commands it may emit, line feed ended, with its arguments in range, in the
// order a job has them, or the reading fails with the line and the reason.

#include <string>
#include <vector>

// One A field: its origin, font and magnification, and its data with the backslashes undone.
struct EplText {
  int X = 0;
  int Y = 0;
  char Font = 0;
  int Magnification = 1;
  std::string Text;
};

// One form, q to P.
struct EplForm {
  int WidthDots = 0;   // q
  int LengthDots = 0;  // Q p1
  int GapDots = 0;     // Q p2
  long long Copies = 0;
  std::vector<EplText> Texts;
};

// The setup and forms of a stream, or Error when it is not what the writer emits.
struct EplReading {
  bool Cp437 = false;  // I8,0,001
  int ReferenceX = -1;
  int ReferenceY = -1;
  std::vector<EplForm> Forms;
  std::string Error;
};

EplReading ReadEpl(const std::string& stream);
