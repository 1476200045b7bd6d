// The EPL2 language of Zebra's LP/TLP 2844 family and the printers that took its place: one form
// per row of labels across the roll, its width and length in dots (q, Q), the image buffer
// cleared (N) and a text field per label line (A) in the resident fixed-pitch font that puts 34
// characters across the label and five lines down it, then printed (P). A row that repeats the one
// before it is not sent again: its P asks for more. Text goes as code page 437 bytes (I8,0,001); a
// list's characters come as that code page. Commands and page numbers are those of the Zebra EPL2
// Programmer's Manual (980352-001): Command Conventions (1-8), Text (Fonts) (1-18), A Command -
// ASCII Text (2-4), I Command - Character Set Selection (2-28), N Command - Clear Image Buffer
// (2-38), P Command - Print (2-42), Q Command - Set Form Length (2-44), q Command - Set Label Width
// (2-48), R Command - Set Reference Point (2-50).

#include <cmath>
#include <iterator>
#include <string>

#include "labels/label_language.h"
#include "labels/label_line_text.h"
#include "labels/stock_geometry.h"

namespace {

constexpr double MmPerInch = 25.4;
constexpr double PointsPerInch = 72.0;

// A command line ends with a line feed; a carriage return is ignored (Basic Command Syntax).
constexpr char CommandEnd = '\n';

// Most label sets one P asks for (P: p1 1 to 65535).
constexpr long long MostCopies = 65535;

// The resident fonts 1 to 4: the character pitch and height in dots, at 203 and at 300 dpi
// (Text (Fonts): 20.3, 16.9, 14.5 and 12.7 cpi at 203 dpi; 25, 18.75, 15 and 12.5 cpi at 300
// dpi). Font 5 holds capitals only, so a label's lines are never given it.
struct EplFont {
  char Name;
  int Pitch203, Height203;
  int Pitch300, Height300;
};

// clang-format off
constexpr EplFont EplFonts[] = {
  // font  203 dpi: pitch  height   300 dpi: pitch  height
  { '1',   10,     12,              12,     20 },
  { '2',   12,     16,              16,     28 },
  { '3',   14,     20,              20,     36 },
  { '4',   16,     24,              24,     44 },
};
// clang-format on

// Largest magnification a font is printed at, the same both ways (A: p5 1 to 6 or 8 across, p6
// 1 to 9 down).
constexpr int MostMagnification = 6;

// The geometry of the job, in dots, worked out once at its start.
struct EplLayout {
  int Dpi = 203;
  int LabelDots = 0;   // one label's width
  int LengthDots = 0;  // one label's length (its height)
  int GapDots = 0;     // between labels, across and down
  int ReferenceX = 0;  // R: the offset when it is not negative
  int ReferenceY = 0;
  int FieldX = 0;     // the first character's left edge in a label
  int FieldY = 0;     // the first line's top edge in a label
  int LinePitch = 0;  // top edge to top edge of two lines
  char Font = '1';
  int Magnification = 1;
  int Cell = 10;  // one character's width, magnified
  int Across = 1;
};

// The running job: its layout, the form made last and how often it is to be printed.
struct EplJobState {
  EplLayout Layout;
  std::string Made;
  std::string Pending;         // the form not yet printed, up to its P
  long long PendingCount = 0;  // copies of it; 0 when there is none
};

EplJobState Epl;

int DotsOf(double mm, int dpi) { return static_cast<int>(std::lround(mm * dpi / MmPerInch)); }

// Chooses the font and magnification with the widest characters that put 34 characters across
// the label and five lines down it; of two as wide, the larger font.
void ChooseFont(EplLayout& layout) {
  const int widest = layout.LabelDots / LabelLineWidth;
  const int tallest = layout.LengthDots / MessageLineCount;
  const bool fine = layout.Dpi >= 300;
  const EplFont* chosen = &EplFonts[0];
  int magnification = 1;
  int best = 0;
  for (auto font = std::rbegin(EplFonts); font != std::rend(EplFonts); ++font) {
    const int pitch = fine ? font->Pitch300 : font->Pitch203;
    const int height = fine ? font->Height300 : font->Height203;
    for (int times = 1; times <= MostMagnification; ++times) {
      if (pitch * times > widest || height * times > tallest || pitch * times <= best) continue;
      best = pitch * times;
      chosen = &*font;
      magnification = times;
    }
  }
  layout.Font = chosen->Name;
  layout.Magnification = magnification;
  layout.Cell = (fine ? chosen->Pitch300 : chosen->Pitch203) * magnification;
  const int height = (fine ? chosen->Height300 : chosen->Height203) * magnification;
  layout.LinePitch = tallest > height ? tallest : height;
  const int line = layout.Cell * LabelLineWidth;
  layout.FieldX = layout.LabelDots > line ? (layout.LabelDots - line) / 2 : 0;
  const int block = layout.LinePitch * (MessageLineCount - 1) + height;
  layout.FieldY = layout.LengthDots > block ? (layout.LengthDots - block) / 2 : 0;
}

// The layout of a job on settings' stock.
EplLayout MakeLayout(const PortLanguageSettings& settings) {
  EplLayout layout;
  layout.Dpi = settings.Dpi;
  layout.LabelDots = DotsOf(settings.Paper.LabelWidthMm, settings.Dpi);
  layout.LengthDots = DotsOf(settings.Paper.LabelHeightMm, settings.Dpi);
  layout.GapDots = DotsOf(settings.GapMm, settings.Dpi);
  layout.Across = settings.Paper.Across > 0 ? settings.Paper.Across : 1;
  ChooseFont(layout);
  // The reference point is never negative: a shift left or up moves the fields within the label.
  const int right = DotsOf(settings.OffsetRightMm, settings.Dpi);
  const int down = DotsOf(settings.OffsetDownMm, settings.Dpi);
  layout.ReferenceX = right > 0 ? right : 0;
  layout.ReferenceY = down > 0 ? down : 0;
  if (right < 0) layout.FieldX = layout.FieldX + right > 0 ? layout.FieldX + right : 0;
  if (down < 0) layout.FieldY = layout.FieldY + down > 0 ? layout.FieldY + down : 0;
  return layout;
}

void AppendNumber(std::string& out, long long number) { out += std::to_string(number); }

// Line n (1..5) of label as an A field at position column; nothing for a blank line. The data is
// quoted, a double quote and a backslash each written after a backslash (Command Conventions); a
// control byte goes as a blank, and a UTF-8 line's bytes above 7Fh (a line the port's characters
// do not make) as '?'.
void AppendLine(std::string& out, const EplLayout& layout, const LabelText& label, int column,
                int n) {
  const LabelLine& line = label.Line[n - 1];
  const int length = PrintedLength(line);
  if (length == 0) return;
  out += 'A';
  AppendNumber(out, column * (layout.LabelDots + layout.GapDots) + layout.FieldX);
  out += ',';
  AppendNumber(out, layout.FieldY + (n - 1) * layout.LinePitch);
  out += ",0,";
  out += layout.Font;
  out += ',';
  AppendNumber(out, layout.Magnification);
  out += ',';
  AppendNumber(out, layout.Magnification);
  out += ",N,\"";
  for (int i = 0; i < length; ++i) {
    const unsigned char c = line.Chars[i];
    if (c == '"' || c == '\\') out += '\\';
    if (c < 0x20 || c == 0x7F)
      out += ' ';
    else if (label.Utf8 && c > 0x7F)
      out += '?';
    else
      out += static_cast<char>(c);
  }
  out += '"';
  out += CommandEnd;
}

// The form of positions first to first + count - 1 of row: its width (q), its length and gap (Q),
// the image buffer cleared (N) and the lines of its labels.
void MakeForm(std::string& out, const EplLayout& layout, const LabelRow& row, int first,
              int count) {
  out.clear();
  out += 'q';
  AppendNumber(out, count * layout.LabelDots + (count - 1) * layout.GapDots);
  out += CommandEnd;
  out += 'Q';
  AppendNumber(out, layout.LengthDots);
  out += ',';
  AppendNumber(out, layout.GapDots);
  out += CommandEnd;
  out += 'N';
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

// Prints the form not yet printed as many times as it came (P: p1 label sets).
void SendPending(const LabelJob& job) {
  if (Epl.PendingCount == 0) return;
  std::string& form = Epl.Pending;
  const size_t length = form.size();
  form += 'P';
  AppendNumber(form, Epl.PendingCount);
  form += CommandEnd;
  SendBytes(job, form);
  form.resize(length);
  Epl.PendingCount = 0;
}

// Takes the form just made: one more copy of the pending one when it is the same, else the
// pending one goes out and this one waits.
void TakeForm(const LabelJob& job) {
  if (Epl.PendingCount > 0 && Epl.PendingCount < MostCopies && Epl.Made == Epl.Pending) {
    ++Epl.PendingCount;
    return;
  }
  SendPending(job);
  Epl.Pending.swap(Epl.Made);
  Epl.PendingCount = 1;
}

// The job's setup: a line feed that ends whatever the printer was given before (N), the 8-bit
// code page 437 with the USA's character set (I8,0,001) and the offset as the reference point (R).
void BeginEplJob(const LabelJob& job) {
  Epl.Layout = MakeLayout(*job.Settings);
  Epl.PendingCount = 0;
  std::string setup(1, CommandEnd);
  setup += "I8,0,001";
  setup += CommandEnd;
  setup += 'R';
  AppendNumber(setup, Epl.Layout.ReferenceX);
  setup += ',';
  AppendNumber(setup, Epl.Layout.ReferenceY);
  setup += CommandEnd;
  SendBytes(job, setup);
}

// A row wider than the roll goes out as forms of as many labels as the roll has across; a blank
// position of a one-across roll is not sent at all.
void PutEplRow(const LabelJob& job, const LabelRow& row) {
  const int across = row.Test ? 1 : Epl.Layout.Across;
  for (int first = 0; first < row.Positions; first += across) {
    const int count = row.Positions - first < across ? row.Positions - first : across;
    if (IsBlankRollLabel(row, first, across)) continue;
    MakeForm(Epl.Made, Epl.Layout, row, first, count);
    TakeForm(job);
  }
}

void EndEplJob(const LabelJob& job) { SendPending(job); }

bool EplTakesStock(StockKind kind) { return kind == StockKind::Roll; }

// The resolutions EPL2 printer heads come in.
constexpr int EplDpis[] = {203, 300, 0};

// The resident fonts print code page 437: a list's characters become its bytes.
LabelCharacters EplCharacters(const PortLanguageSettings& /*settings*/) {
  return LabelCharacters::Cp437;
}

// The roll's labels filled to their edges, at the chosen font's pitch and line step.
void DescribeEplPreview(const PortLanguageSettings& settings, LabelPreviewLook& look) {
  look.Stock = PlacesOfStock(settings);
  const EplLayout layout = MakeLayout(settings);
  look.CharPitchPt = layout.Cell * PointsPerInch / layout.Dpi;
  look.LinePitchPt = layout.LinePitch * PointsPerInch / layout.Dpi;
}

}  // namespace

// No status question and no cancel: the printer is checked by its target alone (most LP 2844s
// are on a one-way USB or parallel link), and a break stops the stream.
extern const LabelLanguage EplLanguageRow = {
    .Name = "epl",
    .BeginJob = BeginEplJob,
    .PutLabelRow = PutEplRow,
    .EndJob = EndEplJob,
    .CancelText = nullptr,
    .TakesStock = EplTakesStock,
    .DocumentFormat = nullptr,
    .StatusQuery = nullptr,
    .Keys = {.Gap = true, .Dpi = true, .Offset = true, .Dpis = EplDpis},
    .Characters = EplCharacters,
    .DescribePreview = DescribeEplPreview,
};
