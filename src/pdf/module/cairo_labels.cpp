// The drawing module: label pages drawn with cairo, text in a fixed-pitch font that fontconfig
// finds. A PDF goes out through the program's writer page by page, so its memory stays flat
// however many pages it has; a PNG is one page drawn in memory and written at the end. Loaded by
// the program on first use; only its table is exported.

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "pdf/label_module.h"

namespace {

// The outline of a previewed label: a thin mid grey, so that it never reads as ink.
constexpr double OutlineGrey = 0.6;
constexpr double OutlineWidthPt = 0.5;

// Points in an inch.
constexpr double PointsPerInch = 72.0;

// Most pixels a picture holds (64 MB at four bytes a pixel) and most on one side (cairo's own
// limit): a larger page, such as a strip of big labels, is drawn at a lower resolution.
constexpr double MostPicturePixels = 16.0 * 1024 * 1024;
constexpr double MostPixelsOnASide = 32767;

// The pixels per point of a picture of width x height points at scale, lowered to the caps.
double CappedScale(double width, double height, double scale) {
  const double pixels = width * scale * height * scale;
  if (pixels > MostPicturePixels) scale *= std::sqrt(MostPicturePixels / pixels);
  const double longest = width > height ? width : height;
  if (longest * scale > MostPixelsOnASide) scale = MostPixelsOnASide / longest;
  return scale;
}

// The font's measures for a size of one point.
struct FontMeasures {
  double Advance = 0;  // the width of every character
  double Ascent = 0;
  double Descent = 0;
};

// One document being drawn.
struct Document {
  int32_t Kind = LabelModulePdf;
  double Scale = 1;  // PNG pixels per point
  LabelModuleWriter Writer = nullptr;
  void* WriterContext = nullptr;
  cairo_font_face_t* Face = nullptr;
  FontMeasures Font;
  cairo_surface_t* Surface = nullptr;
  cairo_t* Cairo = nullptr;
  int Pages = 0;
  bool InPage = false;
  double FontSize = 0;  // the size last set on Cairo
  bool Failed = false;
  bool Dropping = false;  // the document is being freed: nothing more is written
  char Reason[256] = {};
};

// Keeps the document's first failure.
int Fail(Document& document, const char* reason) {
  if (!document.Failed) {
    document.Failed = true;
    std::snprintf(document.Reason, sizeof document.Reason, "%s", reason);
  }
  return -1;
}

// Fails when cairo has recorded an error on the document; 0 otherwise.
int CheckCairo(Document& document) {
  cairo_status_t status = document.Cairo != nullptr ? cairo_status(document.Cairo)
                                                    : cairo_surface_status(document.Surface);
  if (status == CAIRO_STATUS_SUCCESS) return 0;
  if (status == CAIRO_STATUS_WRITE_ERROR) return Fail(document, "the document cannot be written");
  return Fail(document, cairo_status_to_string(status));
}

// Hands cairo's bytes to the program's writer.
cairo_status_t WriteBytes(void* closure, const unsigned char* bytes, unsigned int length) {
  auto* document = static_cast<Document*>(closure);
  if (document->Dropping) return CAIRO_STATUS_SUCCESS;
  return document->Writer(document->WriterContext, bytes, length) == 0 ? CAIRO_STATUS_SUCCESS
                                                                       : CAIRO_STATUS_WRITE_ERROR;
}

// The font file fontconfig gives for family, as a cairo face; null with the reason when the best
// match is not fixed-pitch (fontconfig always offers some font, so a missing family shows as a
// proportional stand-in).
cairo_font_face_t* FindFixedPitchFace(const char* family, char* reason, size_t size) {
  if (FcInit() == FcFalse) {
    std::snprintf(reason, size, "fontconfig cannot be started");
    return nullptr;
  }
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  int spacing = FC_PROPORTIONAL;
  if (match == nullptr || FcPatternGetInteger(match, FC_SPACING, 0, &spacing) != FcResultMatch ||
      spacing < FC_MONO) {
    FcChar8* found = nullptr;
    if (match != nullptr) FcPatternGetString(match, FC_FAMILY, 0, &found);
    std::snprintf(reason, size, "no fixed-pitch font for \"%s\" (fontconfig offers %s)", family,
                  found != nullptr ? reinterpret_cast<const char*>(found) : "no font at all");
    if (match != nullptr) FcPatternDestroy(match);
    return nullptr;
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);
  return face;
}

// Measures face at one point: the advance of a character and the ascent and descent of a line.
FontMeasures MeasureFace(cairo_font_face_t* face) {
  // Measured at a large size, where hinting rounds least.
  constexpr double Size = 1000;
  cairo_matrix_t matrix, identity;
  cairo_matrix_init_scale(&matrix, Size, Size);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_scaled_font_t* font = cairo_scaled_font_create(face, &matrix, &identity, options);
  cairo_font_options_destroy(options);
  cairo_font_extents_t extents;
  cairo_scaled_font_extents(font, &extents);
  cairo_text_extents_t text;
  cairo_scaled_font_text_extents(font, "M", &text);
  cairo_scaled_font_destroy(font);
  return {text.x_advance / Size, extents.ascent / Size, extents.descent / Size};
}

// Makes the context of a new surface: metrics unhinted, so that text sizes are exact.
void StartDrawing(Document& document) {
  document.Cairo = cairo_create(document.Surface);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(document.Cairo, options);
  cairo_font_options_destroy(options);
  cairo_set_font_face(document.Cairo, document.Face);
  document.FontSize = 0;
}

void* OpenDocument(const LabelModuleOpen* open, char* reason, size_t size) {
  cairo_font_face_t* face = FindFixedPitchFace(open->Font, reason, size);
  if (face == nullptr) return nullptr;
  auto* document = new (std::nothrow) Document;
  if (document == nullptr) {
    cairo_font_face_destroy(face);
    std::snprintf(reason, size, "out of memory");
    return nullptr;
  }
  document->Kind = open->Kind;
  document->Scale = open->PixelsPerInch > 0 ? open->PixelsPerInch / PointsPerInch : 1;
  document->Writer = open->Writer;
  document->WriterContext = open->WriterContext;
  document->Face = face;
  document->Font = MeasureFace(face);
  if (document->Kind == LabelModulePdf) {
    // Every page sets its own size; this one is never seen.
    document->Surface = cairo_pdf_surface_create_for_stream(WriteBytes, document, 1, 1);
    cairo_pdf_surface_set_metadata(document->Surface, CAIRO_PDF_METADATA_TITLE, "Labels");
    cairo_pdf_surface_set_metadata(document->Surface, CAIRO_PDF_METADATA_CREATOR, "Stikwell");
    StartDrawing(*document);
    CheckCairo(*document);
  }
  return document;
}

int BeginPage(void* handle, double width, double height) {
  Document& document = *static_cast<Document*>(handle);
  if (document.Failed) return -1;
  if (width <= 0 || height <= 0) return Fail(document, "a page has no size");
  if (document.Kind == LabelModulePdf) {
    cairo_pdf_surface_set_size(document.Surface, width, height);
  } else {
    if (document.Pages > 0) return Fail(document, "a picture holds one page");
    document.Scale = CappedScale(width, height, document.Scale);
    int pixelsAcross = static_cast<int>(std::lround(width * document.Scale));
    int pixelsDown = static_cast<int>(std::lround(height * document.Scale));
    document.Surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixelsAcross, pixelsDown);
    StartDrawing(document);
    cairo_set_source_rgb(document.Cairo, 1, 1, 1);
    cairo_paint(document.Cairo);
    cairo_scale(document.Cairo, document.Scale, document.Scale);
  }
  document.InPage = true;
  ++document.Pages;
  return CheckCairo(document);
}

// Draws the outline of label's box just inside the box: a thin line in a PDF, and in a picture
// one whole pixel on the pixels where the box's edges fall, so that it stays sharp.
void DrawOutline(Document& document, const LabelModuleLabel& label) {
  cairo_t* cairo = document.Cairo;
  cairo_set_source_rgb(cairo, OutlineGrey, OutlineGrey, OutlineGrey);
  if (document.Kind == LabelModulePdf) {
    constexpr double Half = OutlineWidthPt / 2;
    cairo_set_line_width(cairo, OutlineWidthPt);
    cairo_rectangle(cairo, label.X + Half, label.Y + Half, label.Width - OutlineWidthPt,
                    label.Height - OutlineWidthPt);
    cairo_stroke(cairo);
    return;
  }
  double scale = document.Scale;
  double left = std::round(label.X * scale);
  double top = std::round(label.Y * scale);
  double right = std::round((label.X + label.Width) * scale);
  double bottom = std::round((label.Y + label.Height) * scale);
  cairo_save(cairo);
  cairo_identity_matrix(cairo);
  cairo_set_line_width(cairo, 1);
  cairo_rectangle(cairo, left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
  cairo_stroke(cairo);
  cairo_restore(cairo);
}

// Draws the text lines of label, the block of five lines of 34 characters centred in the
// printable area: sized to fit it, or at the label's fixed pitches.
void DrawLines(Document& document, const LabelModuleLabel& label) {
  const FontMeasures& font = document.Font;
  double areaWidth = label.Width - label.MarginLeft - label.MarginRight;
  double areaHeight = label.Height - label.MarginTop - label.MarginBottom;
  double size = label.CharPitch > 0 ? label.CharPitch / font.Advance : 0;
  double lineStep = label.LinePitch;
  if (size <= 0) {
    double lineHeight = font.Ascent + font.Descent;
    double byWidth = areaWidth / (LabelLineWidth * font.Advance);
    double byHeight = areaHeight / (MessageLineCount * lineHeight);
    size = byWidth < byHeight ? byWidth : byHeight;
    lineStep = size * lineHeight;
  }
  if (size <= 0) return;
  double left = label.X + label.MarginLeft + (areaWidth - LabelLineWidth * font.Advance * size) / 2;
  double top = label.Y + label.MarginTop + (areaHeight - MessageLineCount * lineStep) / 2;
  // The line's own height sits in the middle of its step.
  double baseline = top + (lineStep - size * (font.Ascent + font.Descent)) / 2 + size * font.Ascent;
  cairo_t* cairo = document.Cairo;
  if (size != document.FontSize) {
    cairo_set_font_size(cairo, size);
    document.FontSize = size;
  }
  cairo_set_source_rgb(cairo, 0, 0, 0);
  char line[LabelLineWidth * 4 + 1];
  for (int i = 0; i < label.LineCount && i < MessageLineCount; ++i) {
    size_t length = label.LineSizes[i] < sizeof line - 1 ? label.LineSizes[i] : sizeof line - 1;
    if (length == 0) continue;
    std::memcpy(line, label.Lines[i], length);
    line[length] = '\0';
    cairo_move_to(cairo, left, baseline + i * lineStep);
    cairo_show_text(cairo, line);
  }
}

int DrawLabel(void* handle, const LabelModuleLabel* label) {
  Document& document = *static_cast<Document*>(handle);
  if (document.Failed) return -1;
  if (!document.InPage) return Fail(document, "a label drawn outside a page");
  if (label->Outline != 0) DrawOutline(document, *label);
  DrawLines(document, *label);
  return CheckCairo(document);
}

int EndPage(void* handle) {
  Document& document = *static_cast<Document*>(handle);
  if (document.Failed) return -1;
  if (!document.InPage) return Fail(document, "a page ended that was not begun");
  document.InPage = false;
  if (document.Kind == LabelModulePdf) cairo_show_page(document.Cairo);
  return CheckCairo(document);
}

// Writes the finished document out: the PDF's trailer, or the whole PNG.
int FinishDocument(Document& document) {
  if (document.Failed) return -1;
  if (document.InPage) EndPage(&document);
  if (document.Pages == 0) return Fail(document, "the document has no page");
  if (document.Kind == LabelModulePng) {
    cairo_surface_flush(document.Surface);
    if (cairo_surface_write_to_png_stream(document.Surface, WriteBytes, &document) !=
        CAIRO_STATUS_SUCCESS) {
      return Fail(document, "the picture cannot be written");
    }
    return 0;
  }
  cairo_destroy(document.Cairo);
  document.Cairo = nullptr;
  cairo_surface_finish(document.Surface);
  return CheckCairo(document);
}

int CloseDocument(void* handle, int32_t abandon, char* reason, size_t size) {
  auto* document = static_cast<Document*>(handle);
  int result = abandon != 0 ? 0 : FinishDocument(*document);
  if (result != 0) std::snprintf(reason, size, "%s", document->Reason);
  document->Dropping = true;
  if (document->Cairo != nullptr) cairo_destroy(document->Cairo);
  if (document->Surface != nullptr) cairo_surface_destroy(document->Surface);
  cairo_font_face_destroy(document->Face);
  delete document;
  return result;
}

}  // namespace

extern "C" {

// The one symbol the module exports.
__attribute__((visibility("default"))) extern const LabelModuleTable stikwell_label_module;

const LabelModuleTable stikwell_label_module = {
    LabelModuleVersion, OpenDocument, BeginPage, DrawLabel, EndPage, CloseDocument,
};
}
