#pragma once
// The preview: what a port would print, drawn without printing. The stock with every label's
// outline and the job's text: a sheet's first page, or a roll's (or continuous stock's) first
// label rows as one strip, as a PNG picture or a one-page PDF.

#include <functional>

#include "pdf/label_document.h"
#include "pdf/label_layout.h"

// Most label rows a strip of roll or continuous stock shows.
inline constexpr int PreviewRowLimit = 10;

// What a preview draws.
struct PreviewJob {
  StockGeometry Stock;
  int Positions = 1;  // label positions across each row, blanks included
  int RowCount = 1;   // label rows of the whole job
  // The printer's character width and line step; 0: the stock's own (continuous) or fitted.
  double CharPitchPt = 0;
  double LinePitchPt = 0;
  // Fills positions[0 .. Positions-1] with the text of label row row (0-based); the views stay
  // valid until the next call.
  std::function<void(int row, DrawnLabelText* positions)> ReadRow;
};

// The page of a preview of job: a sheet's page, or the strip of its first rows.
LabelPageSize PreviewPageSize(const PreviewJob& job);

// Draws the preview of job to target.
LabelDocumentOutcome DrawPreview(const LabelDocumentTarget& target,
                                 const LabelDocumentOptions& options, const PreviewJob& job);
