// The program's side of label documents: the drawing module loaded on first use, its bytes sent
// to the output, and every label's text made safe to draw before the module sees it.

#include "pdf/label_document.h"

#include <memory>

#include "base/module_loader.h"
#include "base/utf8.h"
#include "pdf/label_module.h"
#include "pdf/label_output.h"

// A document being drawn: the module's and the output's sides of it.
struct LabelDocument {
  const LabelModuleTable* Module = nullptr;
  void* Drawing = nullptr;  // the module's document
  LabelOutput Output;
  LabelDocumentKind Kind = LabelDocumentKind::Pdf;
  bool Failed = false;  // a call of the module failed; its reason comes at close
};

namespace {

// Exit statuses of failures that the outcome room does not name (the values of <sysexits.h>).
constexpr int ExitSoftware = 70;

// The exit status of each kind of failure.
struct FailureStatus {
  LabelFailure Failure;
  int Status;
};

// clang-format off
constexpr FailureStatus FailureStatuses[] = {
  // failure                  status
  { LabelFailure::Module,     ExitUnavailable },
  { LabelFailure::Font,       ExitConfig      },
  { LabelFailure::Output,     ExitCantCreate  },
  { LabelFailure::Drawing,    ExitSoftware    },
};
// clang-format on

// The outcome of a failure of kind failure, with its reason and errno.
LabelDocumentOutcome Failed(LabelFailure failure, std::string reason, int error = 0) {
  LabelDocumentOutcome outcome;
  outcome.Failure = failure;
  outcome.Error = error;
  outcome.Status = ExitSoftware;
  for (const FailureStatus& row : FailureStatuses) {
    if (row.Failure == failure) outcome.Status = row.Status;
  }
  outcome.Reasons.push_back(std::move(reason));
  return outcome;
}

// The name of the drawing module's file, without the folder and ".so".
constexpr const char LabelModuleName[] = "labels";

// The drawing module's table, or null with the reason.
const LabelModuleTable* FindModule(LabelDocumentOutcome& result) {
  ModuleLoad load = LoadModule(LabelModuleName, LabelModuleSymbol, LabelModuleVersion);
  if (load.Table == nullptr) result = Failed(LabelFailure::Module, load.Reason);
  return static_cast<const LabelModuleTable*>(load.Table);
}

// Hands the module's bytes to the output.
int WriteToOutput(void* context, const unsigned char* bytes, size_t count) {
  auto* output = static_cast<LabelOutput*>(context);
  return WriteLabelOutput(*output, bytes, count) ? 0 : -1;
}

// Copies line cut after 34 characters: a character that may not be drawn (a control character,
// an over-long form, a surrogate) becomes one '?', and so does each byte that starts no whole
// character.
std::string CleanLine(std::string_view line) {
  std::string clean;
  const auto* in = reinterpret_cast<const unsigned char*>(line.data());
  const unsigned char* end = in + line.size();
  for (int characters = 0; in < end && characters < LabelLineWidth; ++characters) {
    const Utf8Lead* lead = FindUtf8Lead(*in);
    bool whole = lead != nullptr && end - in > lead->Following;
    uint32_t point = whole ? *in & lead->Bits : 0;
    for (int i = 1; whole && i <= lead->Following; ++i) {
      whole = IsUtf8Continuation(in[i]);
      point = point << 6 | (in[i] & 0x3F);
    }
    if (!whole) {
      clean += '?';
      ++in;
      continue;
    }
    const auto length = static_cast<size_t>(lead->Following) + 1;
    if (IsUtf8Scalar(point, lead->Least) && !IsControlPoint(point)) {
      clean.append(reinterpret_cast<const char*>(in), length);
    } else {
      clean += '?';
    }
    in += length;
  }
  return clean;
}

// The outcome of an output that failed.
LabelDocumentOutcome OutputFailure(const LabelOutput& output) {
  return Failed(LabelFailure::Output, output.Reason, output.Error);
}

}  // namespace

LabelDocumentOutcome CheckLabelDrawing(const std::string& font) {
  LabelDocumentTarget nowhere;
  nowhere.Writer = [](void*, const unsigned char*, size_t) { return true; };
  LabelDocumentOptions options;
  options.Font = font;
  LabelDocument* document = nullptr;
  LabelDocumentOutcome result = OpenLabelDocument(nowhere, options, document);
  if (document != nullptr) DiscardLabelDocument(document);
  return result;
}

LabelDocumentOutcome OpenLabelDocument(const LabelDocumentTarget& target,
                                       const LabelDocumentOptions& options,
                                       LabelDocument*& document) {
  document = nullptr;
  LabelDocumentOutcome result;
  const LabelModuleTable* module = FindModule(result);
  if (module == nullptr) return result;
  auto made = std::make_unique<LabelDocument>();
  made->Module = module;
  made->Kind = options.Kind;
  if (!OpenLabelOutput(target, made->Output)) {
    DropLabelOutput(made->Output);
    return OutputFailure(made->Output);
  }
  LabelModuleOpen open = {};
  open.Kind = options.Kind == LabelDocumentKind::Png ? LabelModulePng : LabelModulePdf;
  open.Font = options.Font.c_str();
  open.PixelsPerInch = options.PngPixelsPerInch;
  open.Writer = WriteToOutput;
  open.WriterContext = &made->Output;
  char reason[256] = {};
  made->Drawing = module->Open(&open, reason, sizeof reason);
  if (made->Drawing == nullptr) {
    DropLabelOutput(made->Output);
    return Failed(LabelFailure::Font, reason);
  }
  document = made.release();
  return result;
}

bool BeginLabelPage(LabelDocument* document, LabelPageSize size) {
  if (document->Failed) return false;
  document->Failed =
      document->Module->BeginPage(document->Drawing, size.WidthPt, size.HeightPt) != 0;
  return !document->Failed;
}

bool DrawLabel(LabelDocument* document, const LabelBox& box, const LabelStyle& style,
               const DrawnLabelText& text) {
  if (document->Failed) return false;
  LabelModuleLabel label = {};
  label.X = box.XPt;
  label.Y = box.YPt;
  label.Width = box.WidthPt;
  label.Height = box.HeightPt;
  label.MarginLeft = style.Margins.LeftPt;
  label.MarginTop = style.Margins.TopPt;
  label.MarginRight = style.Margins.RightPt;
  label.MarginBottom = style.Margins.BottomPt;
  label.Outline = style.Outline ? 1 : 0;
  label.CharPitch = style.CharPitchPt;
  label.LinePitch = style.LinePitchPt;
  std::string clean[MessageLineCount];
  label.LineCount = text.LineCount < MessageLineCount ? text.LineCount : MessageLineCount;
  for (int i = 0; i < label.LineCount; ++i) {
    clean[i] = CleanLine(text.Lines[i]);
    label.Lines[i] = clean[i].data();
    label.LineSizes[i] = clean[i].size();
  }
  document->Failed = document->Module->DrawLabel(document->Drawing, &label) != 0;
  return !document->Failed;
}

bool EndLabelPage(LabelDocument* document) {
  if (document->Failed) return false;
  document->Failed = document->Module->EndPage(document->Drawing) != 0;
  return !document->Failed;
}

LabelDocumentOutcome CloseLabelDocument(LabelDocument* document) {
  std::unique_ptr<LabelDocument> owned(document);
  char reason[256] = {};
  bool drawn = document->Module->Close(document->Drawing, 0, reason, sizeof reason) == 0;
  // A write that failed is the cause of whatever the module says next.
  if (document->Output.Error != 0) {
    DropLabelOutput(document->Output);
    return OutputFailure(document->Output);
  }
  if (!drawn) {
    DropLabelOutput(document->Output);
    return Failed(LabelFailure::Drawing, reason);
  }
  if (!FinishLabelOutput(document->Output)) return OutputFailure(document->Output);
  return {};
}

void DiscardLabelDocument(LabelDocument* document) {
  std::unique_ptr<LabelDocument> owned(document);
  char reason[256] = {};
  document->Module->Close(document->Drawing, 1, reason, sizeof reason);
  DropLabelOutput(document->Output);
}
