// The TSPL/TSPL2 language of TSC printers and the 4 x 6 in shipping printers that speak it (Rollo,
// Munbyn, Xprinter): one label image per row of labels across the roll, sized in millimetres
// (SIZE, GAP), cleared (CLS) and filled with a TEXT command per label line in the built-in
// fixed-pitch font that puts 34 characters across the label and five lines down it, then printed
// (PRINT). A row that repeats the one before it is not sent again: its PRINT asks for more copies.
// Text goes as code page 437 bytes (CODEPAGE 437); a list's characters come as that code page.
// Commands and sections are those of the TSC TSPL/TSPL2 Programming Manual: "Setup and System
// Commands" (SIZE, GAP, DIRECTION, REFERENCE, CODEPAGE, CLS), "Label Formatting Commands"
// (TEXT), "Label Formatting Commands: PRINT" and "Status Polling Commands" (<ESC>!?, <ESC>!C).

#include <cstdio>
#include <iterator>
#include <string>

#include "labels/dot_label.h"
#include "labels/label_language.h"
#include "labels/label_line_text.h"
#include "transport/bios_printer.h"

namespace {

constexpr double MmPerInch = 25.4;

// Every command line ends with CR LF (Document Conventions).
constexpr char CommandEnd[] = "\r\n";

// Most copies one PRINT asks for (Label Formatting Commands, PRINT: m and n up to 999999999).
constexpr long long MostCopies = 999999999;

// The built-in bitmap fonts, fixed-pitch, the same number of dots at every resolution: the cell's
// width and height (Label Formatting Commands, TEXT: fonts "1" to "5"; "6" to "8" are OCR fonts,
// not used).
struct TsplFont {
  char Name;
  int Width;
  int Height;
};

// clang-format off
constexpr TsplFont TsplFonts[] = {
  // font  width  height
  { '1',   8,     12 },
  { '2',   12,    20 },
  { '3',   16,    24 },
  { '4',   24,    32 },
  { '5',   32,    48 },
};
// clang-format on

// Largest magnification a font is printed at (Label Formatting Commands, TEXT: x- and
// y-multiplication 1 to 10).
constexpr int MostMagnification = 10;

// The geometry of the job, in dots, worked out once at its start, and the sizes SIZE and GAP
// give in millimetres.
struct TsplLayout {
  DotGeometry Dots;  // the origin is REFERENCE's point
  double LabelWidthMm = 0;
  double LabelHeightMm = 0;
  double GapMm = 0;
  char Font = '1';
  int Magnification = 1;
  int Cell = 8;  // one character's width, magnified
};

// The running job: its layout and its last two images, each up to its PRINT.
struct TsplJobState {
  TsplLayout Layout;
  RepeatedForms<std::string> Images;
};

TsplJobState Tspl;

// Chooses the font and magnification with the widest characters that put 34 characters across
// the label and five lines down it, the same magnification both ways; of two as wide, the larger
// font.
void ChooseFont(TsplLayout& layout) {
  DotFontSize sizes[std::size(TsplFonts)];
  for (size_t i = 0; i < std::size(TsplFonts); ++i)
    sizes[i] = {TsplFonts[i].Width, TsplFonts[i].Height};
  const DotFontChoice choice =
      ChooseDotFont(layout.Dots, sizes, std::size(sizes), MostMagnification, true);
  const TsplFont& chosen = TsplFonts[choice.Font < 0 ? 0 : choice.Font];
  layout.Font = chosen.Name;
  layout.Magnification = choice.Magnification;
  layout.Cell = chosen.Width * choice.Magnification;
  PlaceDotLines(layout.Dots, layout.Cell, chosen.Height * choice.Magnification);
}

// The layout of a job on settings' stock.
TsplLayout MakeLayout(const PortLanguageSettings& settings) {
  TsplLayout layout;
  layout.LabelWidthMm = settings.Paper.LabelWidthMm;
  layout.LabelHeightMm = settings.Paper.LabelHeightMm;
  layout.GapMm = settings.GapMm;
  layout.Dots = MeasureDotLabel(settings);
  ChooseFont(layout);
  // The offset goes to REFERENCE in whole dots, cut rather than rounded.
  const int right = static_cast<int>(settings.OffsetRightMm * settings.Dpi / MmPerInch);
  const int down = static_cast<int>(settings.OffsetDownMm * settings.Dpi / MmPerInch);
  ShiftDotLabel(layout.Dots, right, down);
  return layout;
}

// A length in millimetres to a tenth, as SIZE and GAP take it: "101.6 mm".
void AppendMm(std::string& out, double mm) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f mm", mm);
  out += text;
}

// The byte a label character goes out as: code page 437 bytes as they are, a control byte as a
// blank, and the characters of a UTF-8 line outside ASCII (a line the port's characters do not
// make) as '?'.
unsigned char PrintedByte(unsigned char c, bool utf8) {
  if (c < 0x20 || c == 0x7F) return ' ';
  if (utf8 && c > 0x7F) return '?';
  return c;
}

// One TEXT command at x, y with chars as its content: a double quote written \["]
// (Label Formatting Commands, TEXT).
void AppendText(std::string& out, const TsplLayout& layout, int x, int y,
                const std::string& chars) {
  out += "TEXT ";
  AppendNumber(out, x);
  out += ',';
  AppendNumber(out, y);
  out += ",\"";
  out += layout.Font;
  out += "\",0,";
  AppendNumber(out, layout.Magnification);
  out += ',';
  AppendNumber(out, layout.Magnification);
  out += ",\"";
  for (char c : chars) {
    if (c == '"')
      out += "\\[\"]";
    else
      out += c;
  }
  out += '"';
  out += CommandEnd;
}

// Line n (1..5) of label as TEXT at position column; nothing for a blank line. "\[" opens an
// escape in TEXT content, so a backslash before '[' ends one TEXT and the '[' starts the next, a
// cell further on.
void AppendLine(std::string& out, const TsplLayout& layout, const LabelText& label, int column,
                int n) {
  const LabelLine& line = label.Line[n - 1];
  const int length = PrintedLength(line);
  if (length == 0) return;
  const int x = DotFieldX(layout.Dots, column);
  const int y = DotFieldY(layout.Dots, n);
  std::string piece;
  int start = 0;
  for (int i = 0; i < length; ++i) {
    const unsigned char c = PrintedByte(line.Chars[i], label.Utf8);
    if (c == '[' && !piece.empty() && piece.back() == '\\') {
      AppendText(out, layout, x + start * layout.Cell, y, piece);
      piece.clear();
      start = i;
    }
    piece += static_cast<char>(c);
  }
  AppendText(out, layout, x + start * layout.Cell, y, piece);
}

// The image of positions first to first + count - 1 of row: its size and gap (Setup and
// System Commands, SIZE and GAP), the buffer cleared (CLS) and the lines of its labels.
void MakeImage(std::string& out, const TsplLayout& layout, const LabelRow& row, int first,
               int count) {
  out.clear();
  out += "SIZE ";
  AppendMm(out, count * layout.LabelWidthMm + (count - 1) * layout.GapMm);
  out += ',';
  AppendMm(out, layout.LabelHeightMm);
  out += CommandEnd;
  out += "GAP ";
  AppendMm(out, layout.GapMm);
  out += ",0 mm";
  out += CommandEnd;
  out += "CLS";
  out += CommandEnd;
  ForEachLabelLine(row, first, count, [&](const LabelText& label, int column, int n) {
    AppendLine(out, layout, label, column, n);
  });
}

// Prints image with its copies (Label Formatting Commands, PRINT m,n: one set of n copies).
void SendImage(const LabelJob& job, std::string& image, long long copies) {
  SendWithCount(job, image, "PRINT 1,", copies, CommandEnd);
}

// The job's setup: printed the right way up (Setup and System Commands, DIRECTION
// 0), the offset as the reference point (REFERENCE) and the code page of the text (CODEPAGE).
void BeginTsplJob(const LabelJob& job) {
  Tspl.Layout = MakeLayout(*job.Settings);
  Tspl.Images.PendingCount = 0;
  std::string setup = "DIRECTION 0";
  setup += CommandEnd;
  setup += "REFERENCE ";
  AppendNumber(setup, Tspl.Layout.Dots.OriginX);
  setup += ',';
  AppendNumber(setup, Tspl.Layout.Dots.OriginY);
  setup += CommandEnd;
  setup += "CODEPAGE 437";
  setup += CommandEnd;
  SendBytes(job, setup);
}

// Makes the image of positions first to first + count - 1 of row and takes it.
void PutTsplImage(const LabelJob& job, const LabelRow& row, int first, int count) {
  MakeImage(NextForm(Tspl.Images), Tspl.Layout, row, first, count);
  TakeForm(job, Tspl.Images, MostCopies, SendImage);
}

// A row wider than the roll goes out as images of as many labels as the roll has across.
void PutTsplRow(const LabelJob& job, const LabelRow& row) {
  PutRollRow(job, row, Tspl.Layout.Dots.Across, PutTsplImage);
}

void EndTsplJob(const LabelJob& job) { SendPendingForm(job, Tspl.Images, SendImage); }

// The status byte the printer answers <ESC>!? with (Status Polling Commands, <ESC>!?): bit 0 head
// open, 1 paper jam, 2 out of paper, 3 out of ribbon, 4 paused, 5 printing, 7 another error.
constexpr unsigned char TsplOutOfPaper = 0x04;
constexpr unsigned char TsplNotReady = 0x01 | 0x02 | 0x08 | 0x10 | 0x80;

// The BIOS status byte of the answer: not ready before out of paper, so that a printer that cannot
// print is told as such whatever else it reports; ready while it prints.
uint8_t TsplStatusByte(const char* answer, int length, bool& complete) {
  complete = length >= 1;
  if (!complete) return PrinterNotBusy | PrinterSelected;
  const auto status = static_cast<unsigned char>(answer[0]);
  if ((status & TsplNotReady) != 0) return PrinterSelected;
  if ((status & TsplOutOfPaper) != 0)
    return PrinterNotBusy | PrinterOutOfPaperBit | PrinterSelected;
  return PrinterNotBusy | PrinterSelected;
}

// <ESC>!?, answered at once even while the printer is busy; silence means a one-way link.
constexpr char StatusQuestion[] = "\x1b!?";
constexpr int TsplStatusWaitMs = 2000;
constexpr PrinterStatusQuery TsplStatusQuery = {
    StatusQuestion, static_cast<int>(sizeof StatusQuestion - 1), TsplStatusWaitMs, TsplStatusByte};

// The resolutions TSPL printer heads come in.
constexpr int TsplDpis[] = {203, 300, 0};

// The built-in fonts print code page 437: a list's characters become its bytes.
LabelCharacters TsplCharacters(const PortLanguageSettings& /*settings*/) {
  return LabelCharacters::Cp437;
}

// The roll's labels filled to their edges, at the chosen font's pitch and line step.
void DescribeTsplPreview(const PortLanguageSettings& settings, LabelPreviewLook& look) {
  const TsplLayout layout = MakeLayout(settings);
  DescribeDotPreview(settings, look, layout.Cell, layout.Dots.LinePitch);
}

}  // namespace

// <ESC>!C restarts the printer, which drops the images it holds (Status Polling Commands, <ESC>!C).
extern const LabelLanguage TsplLanguageRow = {
    .Name = "tspl",
    .BeginJob = BeginTsplJob,
    .PutLabelRow = PutTsplRow,
    .EndJob = EndTsplJob,
    .CancelText = "\x1b!C",
    .TakesStock = TakesRollStock,
    .DocumentFormat = nullptr,
    .StatusQuery = &TsplStatusQuery,
    .Keys = {.Gap = true, .Dpi = true, .Offset = true, .Dpis = TsplDpis},
    .Characters = TsplCharacters,
    .DescribePreview = DescribeTsplPreview,
};
