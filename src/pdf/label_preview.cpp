// Draws a preview over the label document: one page, every label of the stock outlined, the
// job's text in its labels. Continuous stock is drawn at a text printer's 10 cpi and 6 lpi.

#include "pdf/label_preview.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A text printer's character width at 10 cpi and line step at 6 lpi, in points.
constexpr double TextCharPitchPt = 72.0 / 10;
constexpr double TextLinePitchPt = 72.0 / 6;

// The label rows the preview shows.
int RowsShown(const PreviewJob& job) {
  int limit = job.Stock.Form == StockForm::Sheet ? LabelRowsPerPage(job.Stock) : PreviewRowLimit;
  return std::clamp(job.RowCount, 0, limit);
}

// Labels across the picture: a sheet's whole grid, else the job's positions.
int ColumnsShown(const PreviewJob& job) {
  return job.Stock.Form == StockForm::Sheet ? job.Stock.Across : job.Positions;
}

// Label rows down the picture: a sheet's whole grid, else the rows shown.
int RowsDrawn(const PreviewJob& job) {
  return job.Stock.Form == StockForm::Sheet ? LabelRowsPerPage(job.Stock)
                                            : std::max(RowsShown(job), 1);
}

// How far down the strip label row row starts, in points.
double StripOffsetPt(const PreviewJob& job, int row) {
  if (job.Stock.Form == StockForm::Sheet) return 0;
  return row * (job.Stock.LabelHeightMm + job.Stock.RowGapMm) * PointsPerMm;
}

// The style of a label of job: outlined, at the job's pitches, and at the text printer's on
// continuous stock.
LabelStyle StyleFor(const PreviewJob& job, const LabelPlace& place) {
  LabelStyle style;
  style.Margins = place.Margins;
  style.Outline = true;
  if (job.CharPitchPt > 0) {
    style.CharPitchPt = job.CharPitchPt;
    style.LinePitchPt = job.LinePitchPt;
  } else if (job.Stock.Form == StockForm::Continuous) {
    style.CharPitchPt = TextCharPitchPt;
    style.LinePitchPt = TextLinePitchPt;
  }
  return style;
}

}  // namespace

LabelPageSize PreviewPageSize(const PreviewJob& job) {
  LabelPageSize size = PageSizeFor(job.Stock, job.Positions);
  if (job.Stock.Form != StockForm::Sheet) {
    int rows = RowsDrawn(job);
    size.HeightPt = StripOffsetPt(job, rows - 1) + job.Stock.LabelHeightMm * PointsPerMm;
  }
  return size;
}

LabelDocumentOutcome DrawPreview(const LabelDocumentTarget& target,
                                 const LabelDocumentOptions& options, const PreviewJob& job) {
  if (!PositionsFitStock(job.Stock, job.Positions)) {
    LabelDocumentOutcome unfit;
    unfit.Failure = LabelFailure::Drawing;
    unfit.Status = ExitUsage;
    unfit.Reasons.push_back(std::to_string(job.Positions) +
                            " labels across do not fit the stock's " +
                            std::to_string(job.Stock.Across));
    return unfit;
  }
  LabelDocument* document = nullptr;
  LabelDocumentOutcome result = OpenLabelDocument(target, options, document);
  if (document == nullptr) return result;
  BeginLabelPage(document, PreviewPageSize(job));
  std::vector<DrawnLabelText> texts(
      static_cast<size_t>(std::max(ColumnsShown(job), job.Positions)));
  const int shown = RowsShown(job);
  for (int row = 0; row < RowsDrawn(job); ++row) {
    std::fill(texts.begin(), texts.end(), DrawnLabelText{});
    if (row < shown && job.ReadRow) job.ReadRow(row, texts.data());
    for (int position = 0; position < ColumnsShown(job); ++position) {
      const int placedRow = job.Stock.Form == StockForm::Sheet ? row : 0;
      LabelPlace place = PlaceLabel(job.Stock, job.Positions, placedRow, position);
      place.Box.YPt += StripOffsetPt(job, row);
      const DrawnLabelText blank;
      const DrawnLabelText& text =
          position < job.Positions ? texts[static_cast<size_t>(position)] : blank;
      DrawLabel(document, place.Box, StyleFor(job, place), text);
    }
  }
  EndLabelPage(document);
  return CloseLabelDocument(document);
}
