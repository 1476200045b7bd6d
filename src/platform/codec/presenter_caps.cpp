// The presenter's terminal capabilities: what the loaded terminfo entry offers (colours, the
// cursor's address, moves and colour, attributes, erases, background colour erase, the last
// cell's scroll) copied once, and the distrust of the entry's bce where the terminal's erase does
// not honour it. Layer: codec, below the host.

#include "platform/codec/presenter.h"
#include "platform/codec/presenter_state.h"
#include "platform/codec/terminfo.h"

namespace {

// Copies capability name into text.
void TakeCap(const char* name, char (&text)[TerminfoStringCapacity]) {
  CopyTerminfoString(name, text);
}

}  // namespace

bool TerminfoShowsColours() {
  char text[TerminfoStringCapacity];
  bool settable = CopyTerminfoString("setaf", text) || CopyTerminfoString("setf", text);
  return TerminfoNumber("colors") >= 8 && settable;
}

bool TerminfoPlacesCursor() {
  char text[TerminfoStringCapacity];
  return CopyTerminfoString("cup", text);
}

void TakeCapabilities(PresenterCaps& caps) {
  TakeCap("cup", caps.CursorAddress);
  TakeCap("clear", caps.ClearScreen);
  TakeCap("sgr0", caps.ResetAttributes);
  TakeCap("bold", caps.BoldOn);
  TakeCap("rev", caps.ReverseOn);
  TakeCap("smul", caps.UnderlineOn);
  TakeCap("civis", caps.CursorInvisible);
  TakeCap("cnorm", caps.CursorNormal);
  TakeCap("smkx", caps.KeypadTransmit);
  TakeCap("rmkx", caps.KeypadLocal);
  TakeCap("cr", caps.CarriageReturn);
  TakeCap("cud1", caps.CursorDown);
  TakeCap("cuu1", caps.CursorUp);
  TakeCap("cuf1", caps.CursorRight);
  TakeCap("cub1", caps.CursorLeft);
  TakeCap("cuf", caps.ColumnsRight);
  TakeCap("cub", caps.ColumnsLeft);
  TakeCap("hpa", caps.ColumnAddress);
  TakeCap("el", caps.EraseLineEnd);
  TakeCap("ech", caps.EraseChars);
  // The cursor's colour is set only where it can be reset on the way out.
  if (!CopyTerminfoString("Cs", caps.SetCursorColour) ||
      !CopyTerminfoString("Cr", caps.ResetCursorColour)) {
    caps.SetCursorColour[0] = '\0';
    caps.ResetCursorColour[0] = '\0';
  }
  if (!CopyTerminfoString("setaf", caps.SetForeground) ||
      !CopyTerminfoString("setab", caps.SetBackground)) {
    caps.AnsiColours = false;
    TakeCap("setf", caps.SetForeground);
    TakeCap("setb", caps.SetBackground);
  }
  caps.Colours = TerminfoNumber("colors");
  caps.BackColourErase = TerminfoFlag("bce");
  caps.ScrollsAtLastCell = TerminfoFlag("am") && !TerminfoFlag("xenl");
}

void DistrustBackColourErase() { Presenter.Caps.BackColourErase = false; }
