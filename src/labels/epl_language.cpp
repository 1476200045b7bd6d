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

#include <iterator>
#include <string>

#include "labels/dot_label.h"
#include "labels/label_language.h"
#include "labels/label_line_text.h"

namespace {

// A command line ends with a line feed; a carriage return is ignored (Basic Command Syntax).
constexpr char CommandEnd[] = "\n";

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
  DotGeometry Dots;  // the origin is R's reference point
  char Font = '1';
  int Magnification = 1;
  int Cell = 10;  // one character's width, magnified
};

// The running job: its layout and its last two forms, each up to its P.
struct EplJobState {
  EplLayout Layout;
  RepeatedForms<std::string> Forms;
};

EplJobState Epl;

// Chooses the font and magnification with the widest characters that put 34 characters across
// the label and five lines down it; of two as wide, the larger font.
void ChooseFont(EplLayout& layout, int dpi) {
  const bool fine = dpi >= 300;
  DotFontSize sizes[std::size(EplFonts)];
  for (size_t i = 0; i < std::size(EplFonts); ++i) {
    const EplFont& font = EplFonts[i];
    sizes[i] = fine ? DotFontSize{font.Pitch300, font.Height300}
                    : DotFontSize{font.Pitch203, font.Height203};
  }
  const DotFontChoice choice =
      ChooseDotFont(layout.Dots, sizes, std::size(sizes), MostMagnification, true);
  const int font = choice.Font < 0 ? 0 : choice.Font;
  layout.Font = EplFonts[font].Name;
  layout.Magnification = choice.Magnification;
  layout.Cell = sizes[font].Pitch * choice.Magnification;
  PlaceDotLines(layout.Dots, layout.Cell, sizes[font].Height * choice.Magnification);
}

// The layout of a job on settings' stock.
EplLayout MakeLayout(const PortLanguageSettings& settings) {
  EplLayout layout;
  layout.Dots = MeasureDotLabel(settings);
  ChooseFont(layout, settings.Dpi);
  ShiftDotLabel(layout.Dots, DotsOf(settings.OffsetRightMm, settings.Dpi),
                DotsOf(settings.OffsetDownMm, settings.Dpi));
  return layout;
}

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
  AppendNumber(out, DotFieldX(layout.Dots, column));
  out += ',';
  AppendNumber(out, DotFieldY(layout.Dots, n));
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
  AppendNumber(out, count * layout.Dots.LabelDots + (count - 1) * layout.Dots.GapDots);
  out += CommandEnd;
  out += 'Q';
  AppendNumber(out, layout.Dots.LengthDots);
  out += ',';
  AppendNumber(out, layout.Dots.GapDots);
  out += CommandEnd;
  out += 'N';
  out += CommandEnd;
  ForEachLabelLine(row, first, count, [&](const LabelText& label, int column, int n) {
    AppendLine(out, layout, label, column, n);
  });
}

// Prints form as many times as it came (P: p1 label sets).
void SendForm(const LabelJob& job, std::string& form, long long copies) {
  SendWithCount(job, form, "P", copies, CommandEnd);
}

// The job's setup: a line feed that ends whatever the printer was given before (N), the 8-bit
// code page 437 with the USA's character set (I8,0,001) and the offset as the reference point (R).
void BeginEplJob(const LabelJob& job) {
  Epl.Layout = MakeLayout(*job.Settings);
  Epl.Forms.PendingCount = 0;
  std::string setup = CommandEnd;
  setup += "I8,0,001";
  setup += CommandEnd;
  setup += 'R';
  AppendNumber(setup, Epl.Layout.Dots.OriginX);
  setup += ',';
  AppendNumber(setup, Epl.Layout.Dots.OriginY);
  setup += CommandEnd;
  SendBytes(job, setup);
}

// Makes the form of positions first to first + count - 1 of row and takes it.
void PutEplForm(const LabelJob& job, const LabelRow& row, int first, int count) {
  MakeForm(NextForm(Epl.Forms), Epl.Layout, row, first, count);
  TakeForm(job, Epl.Forms, MostCopies, SendForm);
}

// A row wider than the roll goes out as forms of as many labels as the roll has across.
void PutEplRow(const LabelJob& job, const LabelRow& row) {
  PutRollRow(job, row, Epl.Layout.Dots.Across, PutEplForm);
}

void EndEplJob(const LabelJob& job) { SendPendingForm(job, Epl.Forms, SendForm); }

// The resolutions EPL2 printer heads come in.
constexpr int EplDpis[] = {203, 300, 0};

// The resident fonts print code page 437: a list's characters become its bytes.
LabelCharacters EplCharacters(const PortLanguageSettings& /*settings*/) {
  return LabelCharacters::Cp437;
}

// The roll's labels filled to their edges, at the chosen font's pitch and line step.
void DescribeEplPreview(const PortLanguageSettings& settings, LabelPreviewLook& look) {
  const EplLayout layout = MakeLayout(settings);
  DescribeDotPreview(settings, look, layout.Cell, layout.Dots.LinePitch);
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
    .TakesStock = TakesRollStock,
    .DocumentFormat = nullptr,
    .StatusQuery = nullptr,
    .Keys = {.Gap = true, .Dpi = true, .Offset = true, .Dpis = EplDpis},
    .Characters = EplCharacters,
    .DescribePreview = DescribeEplPreview,
};
