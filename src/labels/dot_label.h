#pragma once
// What the languages that place a printer's built-in bitmap font in dots on a label roll share:
// the label's size in dots, the choice of a fixed-pitch font and magnification that puts 34
// characters across the label and five lines down it, the lines' placement, the walk of a row
// over the roll's labels across, and the coalescing of a repeated format into one with a copy
// count. Each language keeps its own commands, quoting and fonts.

#include <string>

#include "labels/label_language.h"

// One font's cell in dots at the job's resolution: the step from one character to the next and
// the height of a line.
struct DotFontSize {
  int Pitch;
  int Height;
};

// The font chosen from a table, and how many times it is magnified both ways; Font is -1 when
// none of them fits.
struct DotFontChoice {
  int Font = -1;
  int Magnification = 1;
};

// The geometry of a job on a roll, in dots, worked out once at its start.
struct DotGeometry {
  int LabelDots = 0;   // one label's width
  int LengthDots = 0;  // one label's length (its height)
  int GapDots = 0;     // between labels across
  int OriginX = 0;     // the printer's origin for the labels: the offset when it is not negative
  int OriginY = 0;
  int FieldX = 0;     // the first character's left edge in a label
  int FieldY = 0;     // the first line's top edge in a label
  int LinePitch = 0;  // top edge to top edge of two lines
  int Across = 1;     // labels across the roll
};

// Whether stock of kind is a roll: the dot languages print on nothing else.
bool TakesRollStock(StockKind kind);

// mm at dpi, rounded to the nearest dot.
int DotsOf(double mm, int dpi);

// The label's width, length, gap and labels across of settings' stock at its resolution.
DotGeometry MeasureDotLabel(const PortLanguageSettings& settings);

// The font of sizes[0..count-1] and magnification up to mostMagnification with the widest cell
// that puts 34 characters across the label and five lines down it. The fonts are tried last to
// first when laterOnTie, else first to last; of two as wide the one tried first is kept.
DotFontChoice ChooseDotFont(const DotGeometry& geometry, const DotFontSize* sizes, int count,
                            int mostMagnification, bool laterOnTie);

// Places the five lines of cell-wide characters height dots tall: the line pitch fills the label
// down, and the block of lines is centred both ways.
void PlaceDotLines(DotGeometry& geometry, int cell, int height);

// Shifts the labels right and down by dots: the origin is never negative, so a shift left or up
// moves the fields within the label instead.
void ShiftDotLabel(DotGeometry& geometry, int right, int down);

// The left edge of the lines of position column and the top edge of line n (1..5).
int DotFieldX(const DotGeometry& geometry, int column);
int DotFieldY(const DotGeometry& geometry, int n);

// Puts row on a roll of across labels: as formats of positions first to first + count - 1, as many
// as the roll has across (one for the test label); a blank position of a one-across roll is not
// put at all.
void PutRollRow(const LabelJob& job, const LabelRow& row, int across,
                void (*putFormat)(const LabelJob& job, const LabelRow& row, int first, int count));

// How the preview draws a language's labels: the roll's labels filled to their edges, at the
// chosen font's cell and line pitch in dots.
void DescribeDotPreview(const PortLanguageSettings& settings, LabelPreviewLook& look, int cell,
                        int linePitch);

void AppendNumber(std::string& out, long long number);
void SendBytes(const LabelJob& job, const std::string& bytes);

// Sends form with the command that prints it copies times: command, the count and end; form is
// left as it was.
void SendWithCount(const LabelJob& job, std::string& form, const char* command, long long copies,
                   const char* end);

// Calls appendLine(label, column, n) for line n (1..5) of each label of positions first to
// first + count - 1 of row, column counted from first; blank positions have none.
template <typename AppendLine>
void ForEachLabelLine(const LabelRow& row, int first, int count, AppendLine appendLine) {
  for (int column = 0; column < count; ++column) {
    const LabelText* label = row.Labels[first + column];
    if (label == nullptr) continue;
    for (int n = 1; n <= MessageLineCount; ++n) appendLine(*label, column, n);
  }
}

// A job's last two formats, made in turn in each buffer: the one not yet sent and how often it
// is to be printed, and the one made last. Form is any buffer with ==.
template <typename Form>
struct RepeatedForms {
  Form Forms[2];
  int Pending = 0;             // which of Forms holds the format not yet sent
  long long PendingCount = 0;  // copies of it; 0 when there is none
};

// The buffer the next format is made in.
template <typename Form>
Form& NextForm(RepeatedForms<Form>& forms) {
  return forms.Forms[1 - forms.Pending];
}

// Sends the format not yet sent with its copies through send, and forgets it.
template <typename Form>
void SendPendingForm(const LabelJob& job, RepeatedForms<Form>& forms,
                     void (*send)(const LabelJob& job, Form& form, long long copies)) {
  if (forms.PendingCount == 0) return;
  send(job, forms.Forms[forms.Pending], forms.PendingCount);
  forms.PendingCount = 0;
}

// Takes the format just made: one more copy of the pending one when it is the same and fewer than
// mostCopies, else the pending one goes out and this one waits.
template <typename Form>
void TakeForm(const LabelJob& job, RepeatedForms<Form>& forms, long long mostCopies,
              void (*send)(const LabelJob& job, Form& form, long long copies)) {
  if (forms.PendingCount > 0 && forms.PendingCount < mostCopies &&
      NextForm(forms) == forms.Forms[forms.Pending]) {
    ++forms.PendingCount;
    return;
  }
  SendPendingForm(job, forms, send);
  forms.Pending = 1 - forms.Pending;
  forms.PendingCount = 1;
}
