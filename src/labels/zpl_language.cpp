// The ZPL II language of Zebra printers and their clones: one format (^XA ... ^XZ) per row of
// labels across the roll, the print width and label length in dots from the stock, the resolution
// and the gap, each label line a field in a fixed-pitch font sized so that 34 characters fit the
// label's width and five lines its height. Text goes as UTF-8 (^CI28) with ^ ~ _ written as hex
// escapes (^FH). A format that repeats the one before it is not sent again: the printer prints it
// that many times more (^PQ).

#include <cstring>
#include <iterator>

#include "labels/dot_label.h"
#include "labels/label_language.h"
#include "labels/label_line_text.h"
#include "labels/zpl_status.h"

namespace {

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
};
constexpr ZplFont SmallFont =
  { 'A',   9,      5,     1 };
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
  DotGeometry Dots;  // the origin is ^LH's label home
  char Font = 'D';
  int FontHeight = 0;
  int FontWidth = 0;
  int CellGap = 0;  // between two characters
};

// A format being made: its bytes up to the ^PQ.
struct ZplFormat {
  unsigned char Bytes[FormatSize];
  int Length = 0;
};

// Whether two formats hold the same bytes.
bool operator==(const ZplFormat& a, const ZplFormat& b) {
  return a.Length == b.Length && std::memcmp(a.Bytes, b.Bytes, static_cast<size_t>(a.Length)) == 0;
}

// Longest start of a field, "^FOx,y^AFN,h,w^FH^FD".
constexpr int FieldStartSize = 64;

// The start of the field of one line at one position, the same in every format of a job.
struct ZplFieldStart {
  unsigned char Bytes[FieldStartSize];
  int Length = 0;
};

// The running job: its layout, its fields' starts and its last two formats, each up to its ^PQ.
struct ZplJobState {
  ZplLayout Layout;
  ZplFieldStart Starts[MaxLabelColumns][MessageLineCount];  // made once a job, at its start
  RepeatedForms<ZplFormat> Formats;
};

ZplJobState Zpl;

// The width of one character's cell of the layout's font, its gap included, in dots.
int CellOf(const ZplLayout& layout) { return layout.FontWidth + layout.CellGap; }

// The font's cell, its gap included, and its height.
constexpr DotFontSize SizeOf(const ZplFont& font) { return {font.Width + font.Gap, font.Height}; }

// Chooses the largest fixed-pitch font that puts 34 characters across the label and five lines
// down it, at the same magnification both ways; of two as wide, the one first in the table.
void ChooseFont(ZplLayout& layout) {
  DotFontSize sizes[std::size(ZplFonts)];
  for (size_t i = 0; i < std::size(ZplFonts); ++i) sizes[i] = SizeOf(ZplFonts[i]);
  DotFontChoice choice =
      ChooseDotFont(layout.Dots, sizes, std::size(sizes), MostMagnification, false);
  ZplFont font = choice.Font < 0 ? SmallFont : ZplFonts[choice.Font];
  // The small font only when none of the others fits.
  if (choice.Font < 0) {
    const DotFontSize small = SizeOf(SmallFont);
    choice = ChooseDotFont(layout.Dots, &small, 1, MostMagnification, false);
  }
  layout.Font = font.Name;
  layout.FontHeight = font.Height * choice.Magnification;
  layout.FontWidth = font.Width * choice.Magnification;
  layout.CellGap = font.Gap * choice.Magnification;
  PlaceDotLines(layout.Dots, CellOf(layout), layout.FontHeight);
}

// The layout of a job on settings' stock.
ZplLayout MakeLayout(const PortLanguageSettings& settings) {
  ZplLayout layout;
  layout.Dots = MeasureDotLabel(settings);
  ChooseFont(layout);
  ShiftDotLabel(layout.Dots, DotsOf(settings.OffsetRightMm, settings.Dpi),
                DotsOf(settings.OffsetDownMm, settings.Dpi));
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
  AppendPair(format, "^FO", DotFieldX(layout.Dots, column), DotFieldY(layout.Dots, n));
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
  AppendNumber(format, count * layout.Dots.LabelDots + (count - 1) * layout.Dots.GapDots);
  Append(format, "^LL");
  AppendNumber(format, layout.Dots.LengthDots);
  AppendPair(format, "^LH", layout.Dots.OriginX, layout.Dots.OriginY);
  AppendChar(format, '\n');
  ForEachLabelLine(row, first, count, [&](const LabelText& label, int column, int n) {
    AppendField(format, label, column, n);
  });
}

// Sends format with its copies: ^PQ asks for more than one.
void SendFormat(const LabelJob& job, ZplFormat& format, long long copies) {
  const int length = format.Length;
  if (copies > 1) {
    Append(format, "^PQ");
    AppendNumber(format, copies);
  }
  Append(format, "^XZ\n");
  job.Sink.Send(job.Sink.Context, format.Bytes, format.Length);
  format.Length = length;
}

void BeginZplJob(const LabelJob& job) {
  Zpl.Layout = MakeLayout(*job.Settings);
  MakeFieldStarts(Zpl.Layout, Zpl.Formats.Forms[0]);
  Zpl.Formats.PendingCount = 0;
}

// Makes the format of positions first to first + count - 1 of row and takes it.
void PutZplFormat(const LabelJob& job, const LabelRow& row, int first, int count) {
  MakeFormat(NextForm(Zpl.Formats), Zpl.Layout, row, first, count);
  TakeForm(job, Zpl.Formats, MostCopies, SendFormat);
}

// A row wider than the roll goes out as formats of as many labels as the roll has across.
void PutZplRow(const LabelJob& job, const LabelRow& row) {
  PutRollRow(job, row, Zpl.Layout.Dots.Across, PutZplFormat);
}

void EndZplJob(const LabelJob& job) { SendPendingForm(job, Zpl.Formats, SendFormat); }

// The resolutions ZPL printer heads come in.
constexpr int ZplDpis[] = {152, 203, 300, 600, 0};

// UTF-8 text (^CI28), every character the list holds.
LabelCharacters ZplCharacters(const PortLanguageSettings& /*settings*/) {
  return LabelCharacters::Unicode;
}

// The roll's labels, each line at the pitches of the printer's font cell that the format names:
// 34 cells across and the line pitch down, centred as the fields are.
void DescribeZplPreview(const PortLanguageSettings& settings, LabelPreviewLook& look) {
  const ZplLayout layout = MakeLayout(settings);
  DescribeDotPreview(settings, look, CellOf(layout), layout.Dots.LinePitch);
}

}  // namespace

// ~JA: cancel all, which drops the formats the printer holds.
extern const LabelLanguage ZplLanguageRow = {
    .Name = "zpl",
    .BeginJob = BeginZplJob,
    .PutLabelRow = PutZplRow,
    .EndJob = EndZplJob,
    .CancelText = "~JA",
    .TakesStock = TakesRollStock,
    .DocumentFormat = nullptr,
    .StatusQuery = &ZplStatusQuery,
    .Keys = {.Gap = true, .Dpi = true, .Offset = true, .Dpis = ZplDpis},
    .Characters = ZplCharacters,
    .DescribePreview = DescribeZplPreview,
    .NamesMedia = true,
};
