// The PDF language of driver queues and office printers: the labels drawn as vector text in a
// fixed-pitch font, sized to fill each label's printable area. A roll gives one page per label
// row, the page the row's size (a row wider than the roll goes out a roll's width at a time); a
// sheet gives pages of its grid, a row of labels a row of the grid, in reading order. The PDF is
// streamed to the job's sink as it is drawn, so memory stays flat however many pages there are.

#include <climits>
#include <string>

#include "labels/label_language.h"
#include "labels/label_line_text.h"
#include "labels/stock_geometry.h"
#include "pdf/label_document.h"

namespace {

// The running job: the document, the stock's geometry and where the next row goes.
struct PdfJobState {
  LabelDocument* Document = nullptr;
  StockGeometry Geometry;
  int GridRow = 0;                      // a sheet's rows placed so far, across all its pages
  int PageOpen = -1;                    // the sheet's page begun, or -1
  std::string Lines[MessageLineCount];  // the label being drawn, as UTF-8
};

PdfJobState Pdf;

// The MIME type of the documents this language makes.
constexpr const char PdfFormat[] = "application/pdf";

// Hands a piece of the document to the printer, which ends the program when it cannot take it.
bool SendDocumentBytes(void* context, const unsigned char* bytes, size_t count) {
  const LabelSink& sink = *static_cast<const LabelSink*>(context);
  while (count > 0) {
    const int piece = count > INT_MAX ? INT_MAX : static_cast<int>(count);
    sink.Send(sink.Context, bytes, piece);
    bytes += piece;
    count -= static_cast<size_t>(piece);
  }
  return true;
}

// Ends the job with the document's reason when it failed.
void FailOnOutcome(const LabelJob& job, const LabelDocumentOutcome& outcome) {
  if (outcome.Failure == LabelFailure::None) return;
  const std::string reason =
      outcome.Reasons.empty() ? "the PDF could not be made" : outcome.Reasons.front();
  job.Sink.Fail(job.Sink.Context, reason.c_str());
}

// Draws label at its place.
void DrawPlacedLabel(const LabelText& label, const LabelPlace& place) {
  DrawnLabelText text;
  for (int n = 0; n < MessageLineCount; ++n) {
    Pdf.Lines[n] = LabelLineUtf8(label, n, PrintedLength(label.Line[n]));
    text.Lines[n] = Pdf.Lines[n];
  }
  text.LineCount = MessageLineCount;
  LabelStyle style;
  style.Margins = place.Margins;
  DrawLabel(Pdf.Document, place.Box, style, text);
}

// Draws positions first to first + count - 1 of row as grid row gridRow of count labels across.
void DrawRowPart(const LabelRow& row, int first, int count, int gridRow) {
  for (int column = 0; column < count; ++column) {
    const LabelText* label = row.Labels[first + column];
    if (label == nullptr) continue;
    DrawPlacedLabel(*label, PlaceLabel(Pdf.Geometry, count, gridRow, column));
  }
}

// A roll's part of a row: a page of its own, the part's size.
void PutRollPart(const LabelRow& row, int first, int count) {
  BeginLabelPage(Pdf.Document, PageSizeFor(Pdf.Geometry, count));
  DrawRowPart(row, first, count, 0);
  EndLabelPage(Pdf.Document);
}

// A sheet's part of a row: the next row of the grid, on a new page when the last one is full.
void PutSheetPart(const LabelRow& row, int first, int count) {
  const int page = Pdf.GridRow / LabelRowsPerPage(Pdf.Geometry);
  if (page != Pdf.PageOpen) {
    if (Pdf.PageOpen >= 0) EndLabelPage(Pdf.Document);
    BeginLabelPage(Pdf.Document, PageSizeFor(Pdf.Geometry, Pdf.Geometry.Across));
    Pdf.PageOpen = page;
  }
  DrawRowPart(row, first, count, Pdf.GridRow);
  ++Pdf.GridRow;
}

void BeginPdfJob(const LabelJob& job) {
  Pdf.Geometry = job.Media != nullptr ? GeometryOnMedia(*job.Settings, *job.Media)
                                      : GeometryOfStock(*job.Settings);
  Pdf.GridRow = 0;
  Pdf.PageOpen = -1;
  LabelDocumentTarget target;
  target.Writer = SendDocumentBytes;
  target.WriterContext = const_cast<LabelSink*>(&job.Sink);
  LabelDocumentOptions options;
  options.Font = job.Settings->Font;
  Pdf.Document = nullptr;
  FailOnOutcome(job, OpenLabelDocument(target, options, Pdf.Document));
}

// A row wider than the stock goes out as parts of as many labels as it has across: the printer
// check refuses such a row on a sheet before the job begins, so only a roll takes one. A blank
// position of a one-across roll gets no page.
void PutPdfRow(const LabelJob& /*job*/, const LabelRow& row) {
  const int across = row.Test ? 1 : Pdf.Geometry.Across;
  const bool sheet = Pdf.Geometry.Form == StockForm::Sheet;
  for (int first = 0; first < row.Positions; first += across) {
    const int count = row.Positions - first < across ? row.Positions - first : across;
    if (sheet) {
      PutSheetPart(row, first, count);
    } else if (!IsBlankRollLabel(row, first, across)) {
      PutRollPart(row, first, count);
    }
  }
}

void EndPdfJob(const LabelJob& job) {
  if (Pdf.PageOpen >= 0) EndLabelPage(Pdf.Document);
  Pdf.PageOpen = -1;
  LabelDocument* document = Pdf.Document;
  Pdf.Document = nullptr;
  FailOnOutcome(job, CloseLabelDocument(document));
}

bool PdfTakesStock(StockKind kind) { return kind == StockKind::Roll || kind == StockKind::Sheet; }

// Every character the list holds that the font has, as UTF-8.
LabelCharacters PdfCharacters(const PortLanguageSettings& /*settings*/) {
  return LabelCharacters::Unicode;
}

// The stock with the margins the writer keeps clear, in the port's font.
void DescribePdfPreview(const PortLanguageSettings& settings, LabelPreviewLook& look) {
  look.Stock = GeometryOfStock(settings);
  look.Font = settings.Font;
}

// The drawing module and the port's font, checked before the printer is asked, so that a setup
// mistake is told as one and never as the printer's write fault. The reason is kept until the
// next check. A font found drawable is not looked for again: a run checks before it starts and
// again in its printer check. One that was not is, as it may have been installed since.
const char* PdfDrawingProblem(const PortLanguageSettings& settings, int& status) {
  static std::string reason;
  static std::string drawable;
  if (!drawable.empty() && drawable == settings.Font) return nullptr;
  LabelDocumentOutcome checked = CheckLabelDrawing(settings.Font);
  if (!checked.Failed()) {
    drawable = settings.Font;
    return nullptr;
  }
  status = checked.Status;
  reason = checked.Reasons.empty() ? std::string("the labels cannot be drawn") : checked.Reasons[0];
  return reason.c_str();
}

}  // namespace

extern const LabelLanguage PdfLanguageRow = {
    .Name = "pdf",
    .BeginJob = BeginPdfJob,
    .PutLabelRow = PutPdfRow,
    .EndJob = EndPdfJob,
    .CancelText = nullptr,
    .TakesStock = PdfTakesStock,
    .DocumentFormat = PdfFormat,
    .StatusQuery = nullptr,
    .Keys = {.Gap = true, .Offset = true, .Font = true},
    .Characters = PdfCharacters,
    .DescribePreview = DescribePdfPreview,
    .NamesMedia = true,
    .DrawingProblem = PdfDrawingProblem,
};
