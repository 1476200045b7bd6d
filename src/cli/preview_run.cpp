// The preview of the form's sheet: the form's label rows over the label document's preview.

#include "cli/preview_run.h"

#include <strings.h>

#include <string_view>

#include "outcome/outcome.h"
#include "pdf/label_preview.h"

namespace {

// True when path ends in suffix, in any case.
bool EndsWith(const std::string& path, const char* suffix) {
  std::string_view end(suffix);
  return path.size() > end.size() &&
         strcasecmp(path.c_str() + path.size() - end.size(), suffix) == 0;
}

}  // namespace

bool IsPreviewPath(const std::string& path) {
  return EndsWith(path, ".png") || EndsWith(path, ".pdf");
}

int PreviewWithoutPrinting(const std::string& path, const LabelFormRecord& form) {
  PreviewJob job;
  job.Stock = ContinuousStock();
  job.Positions = form.StartColumn - 1 + form.ColumnCount;
  job.RowCount = form.RowCount;
  job.ReadRow = [&form](int, DrawnLabelText* positions) {
    for (int p = form.StartColumn - 1; p < form.StartColumn - 1 + form.ColumnCount; ++p) {
      for (int i = 0; i < MessageLineCount; ++i) {
        const MessageText& line = form.MessageLine[i];
        positions[p].Lines[i] =
            std::string_view(reinterpret_cast<const char*>(line.Chars), line.Length);
      }
      positions[p].LineCount = MessageLineCount;
    }
  };
  LabelDocumentTarget target;
  target.Path = path.c_str();
  LabelDocumentOptions options;
  options.Kind = EndsWith(path, ".png") ? LabelDocumentKind::Png : LabelDocumentKind::Pdf;
  return ReportOutcome(DrawPreview(target, options, job));
}
