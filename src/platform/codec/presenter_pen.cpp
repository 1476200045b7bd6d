// The presenter's attributes: how a console cell looks on the terminal (its shown form, in colour
// or monochrome), the pen that draws it, and the SGR bytes that switch the terminal's pen, sending
// only what differs. Layer: codec, below the host.

#include "platform/codec/presenter_state.h"

bool operator==(const Pen& a, const Pen& b) {
  return a.Foreground == b.Foreground && a.Background == b.Background && a.Bold == b.Bold &&
         a.Reverse == b.Reverse && a.Underline == b.Underline;
}

namespace {

// PC colour n as ANSI colour: blue and red swap places (bits 0 and 2).
int AnsiColour(int pc) { return (pc & 0xA) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

// The terminal's number for PC colour n.
int TerminalColour(int pc) { return Presenter.Caps.AnsiColours ? AnsiColour(pc) : pc; }

uint8_t MonoLookOf(uint8_t attr) {
  int foreground = attr & 0x07;
  int background = (attr >> 4) & 0x07;
  uint8_t bright = (attr & 0x08) != 0 ? MonoBright : 0;
  if (foreground == 0 && background == 0) return MonoHidden;
  if (background != 0) return MonoReverse | bright;
  if (foreground == 1) return MonoUnderline | bright;
  return MonoNormal | bright;
}

}  // namespace

// A cell as the terminal shows it, so that cells that look alike compare equal: 00h is a blank,
// a blank has no foreground, a monochrome attribute is its look.
ScreenCell ShownForm(ScreenCell cell) {
  uint8_t glyph = cell.Char == 0x00 ? Blank : cell.Char;
  if (!Presenter.Monochrome) {
    uint8_t attr = glyph == Blank ? static_cast<uint8_t>(cell.Attr & 0x70) : cell.Attr;
    return {glyph, attr};
  }
  uint8_t look = MonoLookOf(cell.Attr);
  if (look == MonoHidden) return {Blank, MonoNormal};
  if (glyph == Blank) look &= static_cast<uint8_t>(~MonoBright);
  return {glyph, look};
}

// The pen that draws an attribute in its shown form, foreground included.
Pen PenOfAttr(uint8_t attr) {
  Pen pen = DefaultPen;
  if (Presenter.Monochrome) {
    pen.Bold = (attr & MonoBright) != 0;
    pen.Reverse = (attr & 0x0F) == MonoReverse;
    pen.Underline = (attr & 0x0F) == MonoUnderline;
  } else {
    int foreground = attr & 0x0F;
    if (Presenter.Caps.Colours < 16 && foreground >= 8) {
      foreground &= 7;
      pen.Bold = true;
    }
    pen.Foreground = TerminalColour(foreground);
    pen.Background = TerminalColour((attr >> 4) & 0x07);
  }
  return pen;
}

// The pen a cell in its shown form is drawn with. A blank keeps the current foreground and
// boldness, which it does not show.
Pen PenOf(ScreenCell shown) {
  Pen pen = PenOfAttr(shown.Attr);
  if (shown.Char == Blank && Presenter.PenKnown) {
    pen.Foreground = Presenter.CurrentPen.Foreground;
    pen.Bold = Presenter.CurrentPen.Bold;
  }
  return pen;
}

// Switches the terminal to pen, sending only the parts that differ.
void UsePen(const Pen& pen) {
  Pen& current = Presenter.CurrentPen;
  if (Presenter.PenKnown && current == pen) return;
  bool modeOff = (current.Bold && !pen.Bold) || (current.Reverse && !pen.Reverse) ||
                 (current.Underline && !pen.Underline) ||
                 (current.Foreground >= 0 && pen.Foreground < 0) ||
                 (current.Background >= 0 && pen.Background < 0);
  if (!Presenter.PenKnown || modeOff) {
    Send(Presenter.Caps.ResetAttributes);
    current = DefaultPen;
    Presenter.PenKnown = true;
  }
  if (pen.Bold && !current.Bold) Send(Presenter.Caps.BoldOn);
  if (pen.Reverse && !current.Reverse) Send(Presenter.Caps.ReverseOn);
  if (pen.Underline && !current.Underline) Send(Presenter.Caps.UnderlineOn);
  if (pen.Foreground >= 0 && pen.Foreground != current.Foreground) {
    Send(FormatTerminfo(Presenter.Caps.SetForeground, pen.Foreground));
  }
  if (pen.Background >= 0 && pen.Background != current.Background) {
    Send(FormatTerminfo(Presenter.Caps.SetBackground, pen.Background));
  }
  current = pen;
}
