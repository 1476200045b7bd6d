// The preview of the form's sheet: the form's label rows over the label document's preview.

#include "cli/preview_run.h"

#include <strings.h>

#include <string_view>

#include "cli/cli_errors.h"
#include "pdf/label_preview.h"

namespace {

// Exit statuses of a preview that failed (the values of <sysexits.h>).
constexpr int ExitSoftware = 70;
constexpr int ExitCannotCreate = 73;

// The exit status of each kind of failure.
struct FailureStatus {
  LabelFailure Failure;
  int Status;
};

// clang-format off
constexpr FailureStatus FailureStatuses[] = {
  // failure                  status
  { LabelFailure::Module,     ExitUnavailable  },
  { LabelFailure::Font,       ExitUnavailable  },
  { LabelFailure::Output,     ExitCannotCreate },
  { LabelFailure::Drawing,    ExitSoftware     },
};
// clang-format on

// True when path ends in suffix, in any case.
bool EndsWith(const std::string& path, const char* suffix) {
  std::string_view end(suffix);
  return path.size() > end.size() &&
         strcasecmp(path.c_str() + path.size() - end.size(), suffix) == 0;
}

// The exit status for result, after its reason on standard error.
int ReportPreview(const LabelDocumentResult& result) {
  if (result.Failure == LabelFailure::None) return 0;
  for (const FailureStatus& row : FailureStatuses) {
    if (row.Failure == result.Failure) return ReportError(MakeError(row.Status, result.Reason));
  }
  return ReportError(MakeError(ExitSoftware, result.Reason));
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
  job.ReadRow = [&form](int, LabelText* positions) {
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
  return ReportPreview(DrawPreview(target, options, job));
}
