// The ZPL II language of Zebra printers and their clones: one format (^XA ... ^XZ) per row of
// labels across the roll, the print width and label length in dots from the stock, the resolution
// and the gap, each label line a field in a fixed-pitch font sized so that 34 characters fit the
// label's width and five lines its height. Text goes as UTF-8 (^CI28) with ^ ~ _ written as hex
// escapes (^FH). A format that repeats the one before it is not sent again: the printer prints it
// that many times more (^PQ).

#include <cmath>
#include <cstring>

#include "labels/label_language.h"
#include "labels/label_line_text.h"
#include "labels/stock_geometry.h"
#include "labels/zpl_status.h"

namespace {

constexpr double MmPerInch = 25.4;
constexpr double PointsPerInch = 72.0;

// Largest format: nine labels of five fields, each line at most LabelLineBytes bytes.
constexpr int FormatSize = 16384;

// Most copies one ^PQ asks for.
constexpr long long MostCopies = 99999999;

// The printer's fixed-pitch bitmap fonts whose matrices are the same at every resolution, in
// dots: character height and width and the space between characters (ZPL II Programming Guide,
// font matrices). Font A is the small one, used only when no other fits.
struct ZplFont {
  char Name;
  int Height;
  int Width;
  int Gap;
};

// clang-format off
constexpr ZplFont ZplFonts[] = {
  // font  height  width  gap
  { 'D',   18,     10,    2 },
  { 'F',   26,     13,    3 },
  { 'G',   60,     40,    8 },
  { 'A',   9,      5,     1 },
};
constexpr ZplFont SmallFont = ZplFonts[3];
// clang-format on

// Largest magnification a font is printed at.
constexpr int MostMagnification = 10;

// The characters ^FH field data must carry as hex escapes: the command prefixes and the escape
// character itself.
constexpr char EscapedChars[] = "^~_";

// Whether c is one of EscapedChars; asked for every character of every field.
constexpr bool IsEscaped(unsigned char c) {
  for (const char escaped : EscapedChars) {
    if (escaped != '\0' && c == static_cast<unsigned char>(escaped)) return true;
  }
  return false;
}
constexpr char HexDigits[] = "0123456789ABCDEF";

// The geometry of the job, in dots, worked out once at its start.
struct ZplLayout {
  int LabelDots = 0;   // one label's width
  int LengthDots = 0;  // one label's length (its height)
  int GapDots = 0;     // between labels across
  int HomeX = 0;       // ^LH: the label home, the offset when it is not negative
  int HomeY = 0;
  int FieldX = 0;     // the first character's left edge in a label
  int FieldY = 0;     // the first line's top edge in a label
  int LinePitch = 0;  // top edge to top edge of two lines
  char Font = 'D';
  int FontHeight = 0;
  int FontWidth = 0;
  int CellGap = 0;  // between two characters
  int Across = 1;   // labels across the roll
};

// A format being made: its bytes up to the ^PQ.
struct ZplFormat {
  unsigned char Bytes[FormatSize];
  int Length = 0;
};

// The running job: its layout, the format made last and how often it is to be printed.
// Longest start of a field, "^FOx,y^AFN,h,w^FH^FD".
constexpr int FieldStartSize = 64;

// The start of the field of one line at one position, the same in every format of a job.
struct ZplFieldStart {
  unsigned char Bytes[FieldStartSize];
  int Length = 0;
};

struct ZplJobState {
  ZplLayout Layout;
  ZplFieldStart Starts[MaxLabelColumns][MessageLineCount];  // made once a job, at its start
  ZplFormat Formats[2];
  int Pending = 0;             // which of Formats holds the format not yet sent
  long long PendingCount = 0;  // copies of it; 0 when there is none
};

ZplJobState Zpl;

int DotsOf(double mm, int dpi) { return static_cast<int>(std::lround(mm * dpi / MmPerInch)); }

// The width of one character's cell of the layout's font, its gap included, in dots.
int CellOf(const ZplLayout& layout) { return layout.FontWidth + layout.CellGap; }

// Chooses the largest fixed-pitch font that puts 34 characters across labelDots and five lines
// down lengthDots, at the same magnification both ways.
void ChooseFont(ZplLayout& layout) {
  const int widest = layout.LabelDots / LabelLineWidth;
  const int tallest = layout.LengthDots / MessageLineCount;
  ZplFont font = SmallFont;
  int magnification = 1;
  int best = 0;
  // The small font only when none of the others fits.
  for (int pass = 0; pass < 2 && best == 0; ++pass) {
    for (const ZplFont& candidate : ZplFonts) {
      if ((pass == 0) != (candidate.Name != SmallFont.Name)) continue;
      for (int times = 1; times <= MostMagnification; ++times) {
        const int width = (candidate.Width + candidate.Gap) * times;
        if (width > widest || candidate.Height * times > tallest || width <= best) continue;
        best = width;
        font = candidate;
        magnification = times;
      }
    }
  }
  layout.Font = font.Name;
  layout.FontHeight = font.Height * magnification;
  layout.FontWidth = font.Width * magnification;
  layout.CellGap = font.Gap * magnification;
  const int cell = CellOf(layout);
  layout.LinePitch = tallest > layout.FontHeight ? tallest : layout.FontHeight;
  layout.FieldX =
      layout.LabelDots > cell * LabelLineWidth ? (layout.LabelDots - cell * LabelLineWidth) / 2 : 0;
  const int block = layout.LinePitch * (MessageLineCount - 1) + layout.FontHeight;
  layout.FieldY = layout.LengthDots > block ? (layout.LengthDots - block) / 2 : 0;
}

// The layout of a job on settings' stock.
ZplLayout MakeLayout(const PortLanguageSettings& settings) {
  ZplLayout layout;
  layout.LabelDots = DotsOf(settings.Paper.LabelWidthMm, settings.Dpi);
  layout.LengthDots = DotsOf(settings.Paper.LabelHeightMm, settings.Dpi);
  layout.GapDots = DotsOf(settings.GapMm, settings.Dpi);
  layout.Across = settings.Paper.Across > 0 ? settings.Paper.Across : 1;
  ChooseFont(layout);
  const int right = DotsOf(settings.OffsetRightMm, settings.Dpi);
  const int down = DotsOf(settings.OffsetDownMm, settings.Dpi);
  // The label home cannot be negative: a shift left or up moves the fields within the label.
  layout.HomeX = right > 0 ? right : 0;
  layout.HomeY = down > 0 ? down : 0;
  layout.FieldX =
      right < 0 ? (layout.FieldX + right > 0 ? layout.FieldX + right : 0) : layout.FieldX;
  layout.FieldY = down < 0 ? (layout.FieldY + down > 0 ? layout.FieldY + down : 0) : layout.FieldY;
  return layout;
}

void Append(ZplFormat& format, const char* text) {
  const size_t length = std::strlen(text);
  std::memcpy(format.Bytes + format.Length, text, length);
  format.Length += static_cast<int>(length);
}

void AppendChar(ZplFormat& format, char c) {
  format.Bytes[format.Length++] = static_cast<unsigned char>(c);
}

void AppendNumber(ZplFormat& format, long long number) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0);
  while (count > 0) AppendChar(format, digits[--count]);
}

// "^CMx,y": a command with two numbers.
void AppendPair(ZplFormat& format, const char* command, int x, int y) {
  Append(format, command);
  AppendNumber(format, x);
  AppendChar(format, ',');
  AppendNumber(format, y);
}

// Appends a line's characters as ^FH field data: printable ASCII as it is but for the escaped
// ones, the bytes of a UTF-8 line above 7Fh as they are, code page 437 characters as UTF-8, and
// any control byte as a blank.
void AppendFieldData(ZplFormat& format, const unsigned char* chars, int length, bool utf8) {
  for (int i = 0; i < length; ++i) {
    const unsigned char c = chars[i];
    const bool printable = c >= 0x20 && c < 0x7F;
    if (printable && !IsEscaped(c)) {
      format.Bytes[format.Length++] = c;
    } else if (printable) {
      AppendChar(format, '_');
      AppendChar(format, HexDigits[c >> 4]);
      AppendChar(format, HexDigits[c & 0x0F]);
    } else if (utf8 && c > 0x7F) {
      AppendChar(format, static_cast<char>(c));
    } else {
      char glyph[MaxLabelCharBytes];
      const int bytes = LabelCharUtf8(c, glyph);
      for (int b = 0; b < bytes; ++b) AppendChar(format, glyph[b]);
    }
  }
}

// Appends the start of the field of line n (1..5) at position column: its origin and font.
void AppendFieldStart(ZplFormat& format, const ZplLayout& layout, int column, int n) {
  const int x = column * (layout.LabelDots + layout.GapDots) + layout.FieldX;
  const int y = layout.FieldY + (n - 1) * layout.LinePitch;
  AppendPair(format, "^FO", x, y);
  Append(format, "^A");
  AppendChar(format, layout.Font);
  AppendPair(format, "N,", layout.FontHeight, layout.FontWidth);
  Append(format, "^FH^FD");
}

// Makes the start of every field of the job once, in scratch, a format not in use.
void MakeFieldStarts(const ZplLayout& layout, ZplFormat& scratch) {
  for (int column = 0; column < MaxLabelColumns; ++column) {
    for (int n = 1; n <= MessageLineCount; ++n) {
      scratch.Length = 0;
      AppendFieldStart(scratch, layout, column, n);
      ZplFieldStart& start = Zpl.Starts[column][n - 1];
      start.Length = scratch.Length < FieldStartSize ? scratch.Length : FieldStartSize;
      std::memcpy(start.Bytes, scratch.Bytes, static_cast<size_t>(start.Length));
    }
  }
}

// Line n (1..5) of label as a field at position column of the format; nothing for a blank line.
void AppendField(ZplFormat& format, const LabelText& label, int column, int n) {
  const LabelLine& line = label.Line[n - 1];
  const int length = PrintedLength(line);
  if (length == 0) return;
  const ZplFieldStart& start = Zpl.Starts[column][n - 1];
  std::memcpy(format.Bytes + format.Length, start.Bytes, static_cast<size_t>(start.Length));
  format.Length += start.Length;
  AppendFieldData(format, line.Chars, length, label.Utf8);
  Append(format, "^FS\n");
}

// Makes the format of positions first to first + count - 1 of row into format.
void MakeFormat(ZplFormat& format, const ZplLayout& layout, const LabelRow& row, int first,
                int count) {
  format.Length = 0;
  Append(format, "^XA^CI28^PW");
  AppendNumber(format, count * layout.LabelDots + (count - 1) * layout.GapDots);
  Append(format, "^LL");
  AppendNumber(format, layout.LengthDots);
  AppendPair(format, "^LH", layout.HomeX, layout.HomeY);
  AppendChar(format, '\n');
  for (int column = 0; column < count; ++column) {
    const LabelText* label = row.Labels[first + column];
    if (label == nullptr) continue;
    for (int n = 1; n <= MessageLineCount; ++n) AppendField(format, *label, column, n);
  }
}

// Sends the format not yet sent with its copies, and forgets it.
void SendPending(const LabelJob& job) {
  if (Zpl.PendingCount == 0) return;
  ZplFormat& format = Zpl.Formats[Zpl.Pending];
  const int length = format.Length;
  if (Zpl.PendingCount > 1) {
    Append(format, "^PQ");
    AppendNumber(format, Zpl.PendingCount);
  }
  Append(format, "^XZ\n");
  job.Sink.Send(job.Sink.Context, format.Bytes, format.Length);
  format.Length = length;
  Zpl.PendingCount = 0;
}

// Takes the format just made in the spare buffer: one more copy of the pending format when it is
// the same, else the pending one goes out and this one waits.
void TakeFormat(const LabelJob& job) {
  ZplFormat& made = Zpl.Formats[1 - Zpl.Pending];
  const ZplFormat& pending = Zpl.Formats[Zpl.Pending];
  if (Zpl.PendingCount > 0 && Zpl.PendingCount < MostCopies && made.Length == pending.Length &&
      std::memcmp(made.Bytes, pending.Bytes, static_cast<size_t>(made.Length)) == 0) {
    ++Zpl.PendingCount;
    return;
  }
  SendPending(job);
  Zpl.Pending = 1 - Zpl.Pending;
  Zpl.PendingCount = 1;
}

void BeginZplJob(const LabelJob& job) {
  Zpl.Layout = MakeLayout(*job.Settings);
  MakeFieldStarts(Zpl.Layout, Zpl.Formats[0]);
  Zpl.PendingCount = 0;
}

// A row wider than the roll goes out as formats of as many labels as the roll has across; a blank
// position of a one-across roll is not sent at all.
void PutZplRow(const LabelJob& job, const LabelRow& row) {
  const int across = row.Test ? 1 : Zpl.Layout.Across;
  for (int first = 0; first < row.Positions; first += across) {
    const int count = row.Positions - first < across ? row.Positions - first : across;
    if (IsBlankRollLabel(row, first, across)) continue;
    MakeFormat(Zpl.Formats[1 - Zpl.Pending], Zpl.Layout, row, first, count);
    TakeFormat(job);
  }
}

void EndZplJob(const LabelJob& job) { SendPending(job); }

bool ZplTakesStock(StockKind kind) { return kind == StockKind::Roll; }

// The resolutions ZPL printer heads come in.
constexpr int ZplDpis[] = {152, 203, 300, 600, 0};

// UTF-8 text (^CI28), every character the list holds.
LabelCharacters ZplCharacters(const PortLanguageSettings& /*settings*/) {
  return LabelCharacters::Unicode;
}

// The roll's labels, each line at the pitches of the printer's font cell that the format names:
// 34 cells across and the line pitch down, centred as the fields are.
void DescribeZplPreview(const PortLanguageSettings& settings, LabelPreviewLook& look) {
  look.Stock = PlacesOfStock(settings);
  const ZplLayout layout = MakeLayout(settings);
  look.CharPitchPt = CellOf(layout) * PointsPerInch / settings.Dpi;
  look.LinePitchPt = layout.LinePitch * PointsPerInch / settings.Dpi;
}

}  // namespace

// ~JA: cancel all, which drops the formats the printer holds.
extern const LabelLanguage ZplLanguageRow = {
    .Name = "zpl",
    .BeginJob = BeginZplJob,
    .PutLabelRow = PutZplRow,
    .EndJob = EndZplJob,
    .CancelText = "~JA",
    .TakesStock = ZplTakesStock,
    .DocumentFormat = nullptr,
    .StatusQuery = &ZplStatusQuery,
    .Keys = {.Gap = true, .Dpi = true, .Offset = true, .Dpis = ZplDpis},
    .Characters = ZplCharacters,
    .DescribePreview = DescribeZplPreview,
    .NamesMedia = true,
};
