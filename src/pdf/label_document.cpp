// The program's side of label documents: the drawing module loaded on first use, its bytes sent
// to the output, and every label's text made safe to draw before the module sees it.

#include "pdf/label_document.h"

#include <memory>

#include "pdf/label_module.h"
#include "pdf/label_output.h"
#include "platform/core/module_loader.h"

// A document being drawn: the module's and the output's sides of it.
struct LabelDocument {
  const LabelModuleTable* Module = nullptr;
  void* Drawing = nullptr;  // the module's document
  LabelOutput Output;
  LabelDocumentKind Kind = LabelDocumentKind::Pdf;
  bool Failed = false;  // a call of the module failed; its reason comes at close
};

namespace {

// The name of the drawing module's file, without the folder and ".so".
constexpr const char LabelModuleName[] = "labels";

// The drawing module's table, or null with the reason.
const LabelModuleTable* FindModule(LabelDocumentResult& result) {
  ModuleLoad load = LoadModule(LabelModuleName, LabelModuleSymbol, LabelModuleVersion);
  if (load.Table == nullptr) {
    result.Failure = LabelFailure::Module;
    result.Reason = load.Reason;
  }
  return static_cast<const LabelModuleTable*>(load.Table);
}

// Hands the module's bytes to the output.
int WriteToOutput(void* context, const unsigned char* bytes, size_t count) {
  auto* output = static_cast<LabelOutput*>(context);
  return WriteLabelOutput(*output, bytes, count) ? 0 : -1;
}

// Bytes in the UTF-8 character that starts with lead, 0 when lead cannot start one.
int Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// True when the length bytes at text are one whole UTF-8 sequence: a lead and its continuations.
bool WholeCharacter(const unsigned char* text, int length) {
  for (int i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return false;
  }
  return true;
}

// True when the whole character of length bytes at text may be drawn: not a control character
// (C0, DEL, C1), not an overlong form, a surrogate or past U+10FFFF.
bool DrawableCharacter(const unsigned char* text, int length) {
  if (length == 1) return text[0] >= 0x20 && text[0] != 0x7F;
  if (length == 2) return !(text[0] == 0xC2 && text[1] < 0xA0);
  if (length == 3) {
    if (text[0] == 0xE0 && text[1] < 0xA0) return false;
    return !(text[0] == 0xED && text[1] >= 0xA0);
  }
  if (text[0] == 0xF0 && text[1] < 0x90) return false;
  return !(text[0] == 0xF4 && text[1] >= 0x90);
}

// Copies line cut after 34 characters: a character that may not be drawn becomes one '?', and so
// does each byte that starts no whole character.
std::string CleanLine(std::string_view line) {
  std::string clean;
  const auto* in = reinterpret_cast<const unsigned char*>(line.data());
  const unsigned char* end = in + line.size();
  for (int characters = 0; in < end && characters < LabelLineWidth; ++characters) {
    int length = Utf8Length(*in);
    if (length == 0 || end - in < length || !WholeCharacter(in, length)) {
      clean += '?';
      ++in;
      continue;
    }
    if (DrawableCharacter(in, length)) {
      clean.append(reinterpret_cast<const char*>(in), static_cast<size_t>(length));
    } else {
      clean += '?';
    }
    in += length;
  }
  return clean;
}

// Keeps a failure the module reported.
LabelDocumentResult ModuleFailure(LabelFailure failure, const char* reason) {
  LabelDocumentResult result;
  result.Failure = failure;
  result.Reason = reason;
  return result;
}

// The result of an output that failed.
LabelDocumentResult OutputFailure(const LabelOutput& output) {
  LabelDocumentResult result;
  result.Failure = LabelFailure::Output;
  result.Error = output.Error;
  result.Reason = output.Reason;
  return result;
}

}  // namespace

LabelDocumentResult LoadLabelModule() {
  LabelDocumentResult result;
  FindModule(result);
  return result;
}

LabelDocumentResult OpenLabelDocument(const LabelDocumentTarget& target,
                                      const LabelDocumentOptions& options,
                                      LabelDocument*& document) {
  document = nullptr;
  LabelDocumentResult result;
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
    return ModuleFailure(LabelFailure::Font, reason);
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
               const LabelText& text) {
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
  std::string clean[LabelLineCount];
  label.LineCount = text.LineCount < LabelLineCount ? text.LineCount : LabelLineCount;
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

LabelDocumentResult CloseLabelDocument(LabelDocument* document) {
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
    return ModuleFailure(LabelFailure::Drawing, reason);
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
