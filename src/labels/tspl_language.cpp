// The TSPL/TSPL2 language of TSC printers and the 4 x 6 in shipping printers that speak it (Rollo,
// Munbyn, Xprinter): one label image per row of labels across the roll, sized in millimetres
// (SIZE, GAP), cleared (CLS) and filled with a TEXT command per label line in the built-in
// fixed-pitch font that puts 34 characters across the label and five lines down it, then printed
// (PRINT). A row that repeats the one before it is not sent again: its PRINT asks for more copies.
// Text goes as code page 437 bytes (CODEPAGE 437); a list's characters come as that code page.
// Commands and sections are those of the TSC TSPL/TSPL2 Programming Manual: "Setup and System
// Commands" (SIZE, GAP, DIRECTION, REFERENCE, CODEPAGE, CLS), "Label Formatting Commands"
// (TEXT), "Label Formatting Commands: PRINT" and "Status Polling Commands" (<ESC>!?, <ESC>!C).

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "labels/label_language.h"
#include "labels/label_line_text.h"
#include "labels/stock_geometry.h"
#include "transport/bios_printer.h"

namespace {

constexpr double MmPerInch = 25.4;
constexpr double PointsPerInch = 72.0;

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

// The geometry of the job, in dots, worked out once at its start.
struct TsplLayout {
  int Dpi = 203;
  double LabelWidthMm = 0;
  double LabelHeightMm = 0;
  double GapMm = 0;
  int LabelDots = 0;   // one label's width
  int LengthDots = 0;  // one label's length (its height)
  int GapDots = 0;     // between labels across
  int ReferenceX = 0;  // REFERENCE: the offset when it is not negative
  int ReferenceY = 0;
  int FieldX = 0;     // the first character's left edge in a label
  int FieldY = 0;     // the first line's top edge in a label
  int LinePitch = 0;  // top edge to top edge of two lines
  char Font = '1';
  int Magnification = 1;
  int Cell = 8;  // one character's width, magnified
  int Across = 1;
};

// The running job: its layout, the image made last and how often it is to be printed.
struct TsplJobState {
  TsplLayout Layout;
  std::string Made;
  std::string Pending;         // the image not yet printed, up to its PRINT
  long long PendingCount = 0;  // copies of it; 0 when there is none
};

TsplJobState Tspl;

int DotsOf(double mm, int dpi) { return static_cast<int>(std::lround(mm * dpi / MmPerInch)); }

// Chooses the font and magnification with the widest characters that put 34 characters across
// the label and five lines down it, the same magnification both ways; of two as wide, the larger
// font.
void ChooseFont(TsplLayout& layout) {
  const int widest = layout.LabelDots / LabelLineWidth;
  const int tallest = layout.LengthDots / MessageLineCount;
  const TsplFont* chosen = &TsplFonts[0];
  int magnification = 1;
  int best = 0;
  for (auto font = std::rbegin(TsplFonts); font != std::rend(TsplFonts); ++font) {
    for (int times = 1; times <= MostMagnification; ++times) {
      const int width = font->Width * times;
      if (width > widest || font->Height * times > tallest || width <= best) continue;
      best = width;
      chosen = &*font;
      magnification = times;
    }
  }
  layout.Font = chosen->Name;
  layout.Magnification = magnification;
  layout.Cell = chosen->Width * magnification;
  const int height = chosen->Height * magnification;
  layout.LinePitch = tallest > height ? tallest : height;
  const int line = layout.Cell * LabelLineWidth;
  layout.FieldX = layout.LabelDots > line ? (layout.LabelDots - line) / 2 : 0;
  const int block = layout.LinePitch * (MessageLineCount - 1) + height;
  layout.FieldY = layout.LengthDots > block ? (layout.LengthDots - block) / 2 : 0;
}

// The layout of a job on settings' stock.
TsplLayout MakeLayout(const PortLanguageSettings& settings) {
  TsplLayout layout;
  layout.Dpi = settings.Dpi;
  layout.LabelWidthMm = settings.Paper.LabelWidthMm;
  layout.LabelHeightMm = settings.Paper.LabelHeightMm;
  layout.GapMm = settings.GapMm;
  layout.LabelDots = DotsOf(settings.Paper.LabelWidthMm, settings.Dpi);
  layout.LengthDots = DotsOf(settings.Paper.LabelHeightMm, settings.Dpi);
  layout.GapDots = DotsOf(settings.GapMm, settings.Dpi);
  layout.Across = settings.Paper.Across > 0 ? settings.Paper.Across : 1;
  ChooseFont(layout);
  // REFERENCE takes no negative point: a shift left or up moves the fields within the label.
  const int right = static_cast<int>(settings.OffsetRightMm * settings.Dpi / MmPerInch);
  const int down = static_cast<int>(settings.OffsetDownMm * settings.Dpi / MmPerInch);
  layout.ReferenceX = right > 0 ? right : 0;
  layout.ReferenceY = down > 0 ? down : 0;
  if (right < 0) layout.FieldX = layout.FieldX + right > 0 ? layout.FieldX + right : 0;
  if (down < 0) layout.FieldY = layout.FieldY + down > 0 ? layout.FieldY + down : 0;
  return layout;
}

void AppendNumber(std::string& out, long long number) { out += std::to_string(number); }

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
  const int x = column * (layout.LabelDots + layout.GapDots) + layout.FieldX;
  const int y = layout.FieldY + (n - 1) * layout.LinePitch;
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
  for (int column = 0; column < count; ++column) {
    const LabelText* label = row.Labels[first + column];
    if (label == nullptr) continue;
    for (int n = 1; n <= MessageLineCount; ++n) AppendLine(out, layout, *label, column, n);
  }
}

void SendBytes(const LabelJob& job, const std::string& bytes) {
  job.Sink.Send(job.Sink.Context, reinterpret_cast<const unsigned char*>(bytes.data()),
                static_cast<int>(bytes.size()));
}

// Prints the image not yet printed with its copies (Label Formatting Commands, PRINT
// m,n: one set of n copies).
void SendPending(const LabelJob& job) {
  if (Tspl.PendingCount == 0) return;
  std::string& image = Tspl.Pending;
  const size_t length = image.size();
  image += "PRINT 1,";
  AppendNumber(image, Tspl.PendingCount);
  image += CommandEnd;
  SendBytes(job, image);
  image.resize(length);
  Tspl.PendingCount = 0;
}

// Takes the image just made: one more copy of the pending one when it is the same, else the
// pending one goes out and this one waits.
void TakeImage(const LabelJob& job) {
  if (Tspl.PendingCount > 0 && Tspl.PendingCount < MostCopies && Tspl.Made == Tspl.Pending) {
    ++Tspl.PendingCount;
    return;
  }
  SendPending(job);
  Tspl.Pending.swap(Tspl.Made);
  Tspl.PendingCount = 1;
}

// The job's setup: printed the right way up (Setup and System Commands, DIRECTION
// 0), the offset as the reference point (REFERENCE) and the code page of the text (CODEPAGE).
void BeginTsplJob(const LabelJob& job) {
  Tspl.Layout = MakeLayout(*job.Settings);
  Tspl.PendingCount = 0;
  std::string setup = "DIRECTION 0";
  setup += CommandEnd;
  setup += "REFERENCE ";
  AppendNumber(setup, Tspl.Layout.ReferenceX);
  setup += ',';
  AppendNumber(setup, Tspl.Layout.ReferenceY);
  setup += CommandEnd;
  setup += "CODEPAGE 437";
  setup += CommandEnd;
  SendBytes(job, setup);
}

// A row wider than the roll goes out as images of as many labels as the roll has across; a blank
// position of a one-across roll is not sent at all.
void PutTsplRow(const LabelJob& job, const LabelRow& row) {
  const int across = row.Test ? 1 : Tspl.Layout.Across;
  for (int first = 0; first < row.Positions; first += across) {
    const int count = row.Positions - first < across ? row.Positions - first : across;
    if (IsBlankRollLabel(row, first, across)) continue;
    MakeImage(Tspl.Made, Tspl.Layout, row, first, count);
    TakeImage(job);
  }
}

void EndTsplJob(const LabelJob& job) { SendPending(job); }

bool TsplTakesStock(StockKind kind) { return kind == StockKind::Roll; }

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
  look.Stock = PlacesOfStock(settings);
  const TsplLayout layout = MakeLayout(settings);
  look.CharPitchPt = layout.Cell * PointsPerInch / layout.Dpi;
  look.LinePitchPt = layout.LinePitch * PointsPerInch / layout.Dpi;
}

}  // namespace

// <ESC>!C restarts the printer, which drops the images it holds (Status Polling Commands, <ESC>!C).
extern const LabelLanguage TsplLanguageRow = {
    .Name = "tspl",
    .BeginJob = BeginTsplJob,
    .PutLabelRow = PutTsplRow,
    .EndJob = EndTsplJob,
    .CancelText = "\x1b!C",
    .TakesStock = TsplTakesStock,
    .DocumentFormat = nullptr,
    .StatusQuery = &TsplStatusQuery,
    .Keys = {.Gap = true, .Dpi = true, .Offset = true, .Dpis = TsplDpis},
    .Characters = TsplCharacters,
    .DescribePreview = DescribeTsplPreview,
};
