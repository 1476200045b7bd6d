#pragma once
// Label documents: pages of labels drawn as a PDF (vector text, written page by page as a stream)
// or as one PNG picture, each label five lines of up to 34 characters in a fixed-pitch font. The
// drawing itself lives in a module (cairo, fontconfig) that the first open loads; nothing here
// needs those libraries. Lengths are in points (1/72 in), from the page's top left corner.

#include <cstddef>
#include <string>
#include <string_view>

#include "form/label_geometry.h"
#include "outcome/outcome.h"

// What a document is drawn as.
enum class LabelDocumentKind {
  Pdf,  // a PDF of any number of pages, its memory flat however many
  Png,  // one page as a PNG picture
};

// A page's size.
struct LabelPageSize {
  double WidthPt = 0;
  double HeightPt = 0;
};

// A label's box on its page.
struct LabelBox {
  double XPt = 0;
  double YPt = 0;
  double WidthPt = 0;
  double HeightPt = 0;
};

// How far in from each side of the box the text may go: the box less these is printable.
struct LabelMargins {
  double LeftPt = 0;
  double TopPt = 0;
  double RightPt = 0;
  double BottomPt = 0;
};

// A label's text as it is drawn, a type apart from the sheet's LabelText of printer bytes (one
// program holds both): up to five lines (MessageLineCount) of UTF-8. Control characters (C0, DEL,
// C1) and broken UTF-8 are drawn as '?', and a line is cut after 34 characters. No lines: a blank
// label.
struct DrawnLabelText {
  std::string_view Lines[MessageLineCount];
  int LineCount = 0;
};

// How a label is drawn. By default the block of five lines of 34 characters is sized to fill the
// printable area in one direction and is centred in the other; given pitches fix the character
// width and line step instead (a text printer's 10 cpi and 6 lpi: 7.2 and 12 points).
struct LabelStyle {
  LabelMargins Margins;
  bool Outline = false;    // the box's outline is drawn (previews)
  double CharPitchPt = 0;  // 0: fitted
  double LinePitchPt = 0;  // with CharPitchPt
};

// Where a document's bytes go: one of a file, a descriptor or a writer of the caller's.
struct LabelDocumentTarget {
  // A file written anew: to a temporary file in the same folder, flushed to the disk and renamed
  // over the path at close, so the path holds the old file or the whole new one, never a part.
  // A symbolic link is followed and stays a link; an existing file keeps its mode.
  const char* Path = nullptr;
  // Otherwise a descriptor written as a stream, left open at close (a pipe to a command).
  int Descriptor = -1;
  // Otherwise a writer that takes the bytes in pieces as they are made: true when taken.
  bool (*Writer)(void* context, const unsigned char* bytes, size_t count) = nullptr;
  void* WriterContext = nullptr;
};

// How a document looks.
struct LabelDocumentOptions {
  LabelDocumentKind Kind = LabelDocumentKind::Pdf;
  std::string Font = "monospace";  // a fontconfig family; a match that is not fixed-pitch fails
  double PngPixelsPerInch = 144;
};

// Why a document failed.
enum class LabelFailure {
  None,
  Module,   // the drawing module is missing or broken
  Font,     // no fixed-pitch font for the family
  Output,   // the bytes could not be written (Error holds the errno)
  Drawing,  // the drawing library failed, or the calls came in a wrong order
};

// The outcome of opening or closing a document: the exit status of its failure (69 for a missing
// module, 78 for a font that is missing or not fixed-pitch, 73 for output that cannot be written,
// 70 for a drawing that failed) and its one reason, e.g. "cannot write /tmp/x.pdf: No space left on
// device"; besides, for the printing of a port, which part failed and the errno of an output.
struct LabelDocumentOutcome : Outcome {
  LabelFailure Failure = LabelFailure::None;
  int Error = 0;  // errno for an Output failure, else 0
};

// A document being drawn; made by OpenLabelDocument, freed by CloseLabelDocument.
struct LabelDocument;

// Opens a document on target; document is null unless the result says no failure. For a Path
// target the temporary file is made now, so an unwritable folder fails here.
LabelDocumentOutcome OpenLabelDocument(const LabelDocumentTarget& target,
                                       const LabelDocumentOptions& options,
                                       LabelDocument*& document);

// Begins a page of the given size. False once the document has failed (the reason comes at close);
// a PNG takes one page only.
bool BeginLabelPage(LabelDocument* document, LabelPageSize size);

// Draws one label on the page begun. False once the document has failed.
bool DrawLabel(LabelDocument* document, const LabelBox& box, const LabelStyle& style,
               const DrawnLabelText& text);

// Ends the page begun. False once the document has failed.
bool EndLabelPage(LabelDocument* document);

// Finishes the document and frees it: a Path target is renamed into place only when everything
// succeeded, and is left as it was otherwise. The first failure of the document's life is given.
LabelDocumentOutcome CloseLabelDocument(LabelDocument* document);

// Frees a document without finishing it (a cancelled job): a Path target is left as it was.
void DiscardLabelDocument(LabelDocument* document);

// Whether documents in font can be drawn: the module loads and finds a fixed-pitch font for the
// family. For a check before a job starts, so that a setup mistake is named as one.
LabelDocumentOutcome CheckLabelDrawing(const std::string& font);
