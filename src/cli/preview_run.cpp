// The preview of the form's or a list's sheet: its label rows, as the selected port's language
// lays them on its stock, over the label document's preview.

#include "cli/preview_run.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "cli/print_run.h"
#include "labels/label_line_text.h"
#include "labels/port_languages.h"
#include "labels/stock_geometry.h"
#include "outcome/outcome.h"
#include "pdf/label_preview.h"
#include "printing/label_printing.h"
#include "transport/printer_device.h"

namespace {

// ---- A port's stock and settings as the drawing's stock geometry ----------------------------

// How port (1..3) is drawn, as its language prints on its stock.
LabelPreviewLook PortPreviewLook(int port) {
  LabelPreviewLook look;
  PortLanguage(port).DescribePreview(PortSettings(port), look);
  return look;
}

// ---- The rows drawn --------------------------------------------------------------------------

// One label as drawn: its five lines as UTF-8, or a blank position.
struct PreviewLabel {
  std::string Lines[MessageLineCount];
  bool Blank = true;
};

// The label rows a preview draws, as the port prints them: a roll takes a row wider than its
// labels across in pieces, one after the other down the roll.
struct PreviewRows {
  int Positions = 1;  // positions of the sheet's rows, blanks left of the start included
  int Across = 9;     // positions the stock takes in one row
  size_t Limit = 0;   // most rows drawn
  std::vector<std::vector<PreviewLabel>> Rows;
};

// The positions of each drawn row.
int DrawnPositions(const PreviewRows& rows) { return std::min(rows.Positions, rows.Across); }

// Adds the sheet's row whose positions from the start column hold labels (null: a blank), in
// pieces of the stock's labels across, while the preview has room. A one-across roll feeds no
// label for a blank position, so it draws none.
void AddRow(PreviewRows& rows, const LabelText* const labels[]) {
  const int blanks = LabelForm.StartColumn - 1;
  const int width = DrawnPositions(rows);
  for (int first = 0; first < rows.Positions && rows.Rows.size() < rows.Limit; first += width) {
    if (rows.Across == 1 && (first < blanks || labels[first - blanks] == nullptr)) continue;
    std::vector<PreviewLabel>& row = rows.Rows.emplace_back(static_cast<size_t>(width));
    for (int p = first; p < std::min(first + width, rows.Positions); ++p) {
      if (p < blanks || labels[p - blanks] == nullptr) continue;
      PreviewLabel& drawn = row[static_cast<size_t>(p - first)];
      const LabelText& label = *labels[p - blanks];
      drawn.Blank = false;
      for (int n = 0; n < MessageLineCount; ++n)
        drawn.Lines[n] = LabelLineUtf8(label, n, label.Line[n].Length);
    }
  }
}

// Takes rows from source (a ListRowsDrawer) until the preview holds as many as it draws.
void CollectRows(void* context, LabelRowSource source, void* sourceContext) {
  auto* rows = static_cast<PreviewRows*>(context);
  const LabelText* labels[MaxLabelColumns] = {};
  while (rows->Rows.size() < rows->Limit && source(sourceContext, labels)) AddRow(*rows, labels);
}

// ---- The drawing -----------------------------------------------------------------------------

// True when path ends in suffix, in any case.
bool EndsWith(const std::string& path, const char* suffix) {
  std::string_view end(suffix);
  return path.size() > end.size() &&
         strcasecmp(path.c_str() + path.size() - end.size(), suffix) == 0;
}

// The rows of the preview of the form's port, empty, with their limits.
PreviewRows StartRows(const StockGeometry& stock) {
  PreviewRows rows;
  rows.Positions = LabelForm.StartColumn - 1 + LabelForm.ColumnCount;
  rows.Across = stock.Form == StockForm::Roll ? stock.Across : rows.Positions;
  rows.Limit = static_cast<size_t>(stock.Form == StockForm::Sheet ? LabelRowsPerPage(stock)
                                                                  : PreviewRowLimit);
  return rows;
}

// The kinds of file that a preview never replaces, by their type bits.
struct FileKind {
  mode_t Type;
  const char* Name;
};

// clang-format off
constexpr FileKind FileKinds[] = {
  { S_IFIFO,  "a FIFO" },
  { S_IFCHR,  "a character device" },
  { S_IFBLK,  "a block device" },
  { S_IFSOCK, "a socket" },
  { S_IFDIR,  "a folder" },
};
// clang-format on

// What the file of info is, when it is no regular file.
const char* KindOf(const struct stat& info) {
  for (const FileKind& kind : FileKinds) {
    if ((info.st_mode & S_IFMT) == kind.Type) return kind.Name;
  }
  return "not a regular file";
}

// Whether path may take the preview, before anything is drawn: its links must be ones that
// their owner may be trusted with and lead to a file (66 otherwise), and that file must be a new
// name or a regular file that is none of the run's own files (64 otherwise).
Outcome CheckPreviewPath(const std::string& path) {
  TrustedLinkWalk walk;
  const int error = WalkTrustedLinks(path.c_str(), walk);
  if (error == EPERM)
    return Failure(ExitNoInput, path + ": the link " + walk.Link +
                                    " is owned by another user and is not followed");
  if (error != 0) return Failure(ExitNoInput, path + ": " + std::strerror(error));
  if (!walk.EndExists && walk.Link[0] != '\0')
    return Failure(ExitNoInput, path + ": the link " + walk.Link +
                                    " leads to no file, and no file is made through it");
  struct stat info {};
  if (!walk.EndExists || stat(walk.End, &info) != 0) return {};
  if (!S_ISREG(info.st_mode))
    return Failure(ExitUsage, path + ": " + KindOf(info) + " takes no preview; give a file name");
  if (const char* kept = FindKeptFile(info.st_dev, info.st_ino))
    return Failure(ExitUsage, path + ": the preview would replace " + kept);
  return {};
}

// Draws rows on the form's port's stock into path; the exit status.
int DrawRows(const std::string& path, const LabelPreviewLook& look, const PreviewRows& rows) {
  Outcome checked = CheckPreviewPath(path);
  if (checked.Failed()) return ReportOutcome(checked);
  PreviewJob job;
  job.Stock = look.Stock;
  job.CharPitchPt = look.CharPitchPt;
  job.LinePitchPt = look.LinePitchPt;
  job.Positions = DrawnPositions(rows);
  job.RowCount = static_cast<int>(rows.Rows.size());
  job.ReadRow = [&rows](int row, DrawnLabelText* positions) {
    const std::vector<PreviewLabel>& labels = rows.Rows[static_cast<size_t>(row)];
    for (size_t p = 0; p < labels.size(); ++p) {
      if (labels[p].Blank) continue;
      for (int n = 0; n < MessageLineCount; ++n) positions[p].Lines[n] = labels[p].Lines[n];
      positions[p].LineCount = MessageLineCount;
    }
  };
  LabelDocumentTarget target;
  target.Path = path.c_str();
  LabelDocumentOptions options;
  options.Kind = EndsWith(path, ".png") ? LabelDocumentKind::Png : LabelDocumentKind::Pdf;
  options.Font = look.Font;
  LabelDocumentOutcome drawn = DrawPreview(target, options, job);
  // The drawing library refuses a page it cannot hold: the stock is what the user can change.
  if (drawn.Failure == LabelFailure::Drawing && drawn.Status != ExitUsage && !drawn.Reasons.empty())
    drawn.Reasons.front() = std::string("the preview of the stock ") +
                            PortSettings(LabelForm.PrinterIndex + 1).Paper.Name +
                            " cannot be drawn: " + drawn.Reasons.front();
  return ReportOutcome(drawn);
}

}  // namespace

bool IsPreviewPath(const std::string& path) {
  return EndsWith(path, ".png") || EndsWith(path, ".pdf");
}

int PreviewWithoutPrinting(const std::string& path, const LabelFormRecord& form) {
  IgnoreWriteSignals();
  LabelForm = form;
  const LabelPreviewLook look = PortPreviewLook(form.PrinterIndex + 1);
  PreviewRows rows = StartRows(look.Stock);
  FormRows formRows = StartFormRows();
  CollectRows(&rows, NextFormRow, &formRows);
  return DrawRows(path, look, rows);
}

int PreviewListWithoutPrinting(const std::string& path, const ListOptions& list,
                               const LabelFormRecord& form) {
  IgnoreWriteSignals();
  LabelForm = form;
  const LabelPreviewLook look = PortPreviewLook(form.PrinterIndex + 1);
  PreviewRows rows = StartRows(look.Stock);
  ListRun run = DrawLabelList(WithFormTemplate(list, form), CollectRows, &rows);
  if (run.List.Failed()) return ReportOutcome(run.List);
  if (!run.Notice.empty()) ReportOutcome({0, {run.Notice}});
  return DrawRows(path, look, rows);
}
