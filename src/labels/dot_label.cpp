// The label geometry, font choice, row walk and sending that the dot languages (zpl, tspl, epl)
// share.

#include "labels/dot_label.h"

#include <cmath>

#include "labels/stock_geometry.h"

namespace {

constexpr double MmPerInch = 25.4;
constexpr double PointsPerInch = 72.0;

// Tries font at every magnification, keeping it in choice when its cell is wider than best's and
// fits widest across and tallest down.
void TryDotFont(DotFontChoice& choice, int& best, const DotFontSize& size, int font,
                int mostMagnification, int widest, int tallest) {
  for (int times = 1; times <= mostMagnification; ++times) {
    const int width = size.Pitch * times;
    if (width > widest || size.Height * times > tallest || width <= best) continue;
    best = width;
    choice.Font = font;
    choice.Magnification = times;
  }
}

}  // namespace

bool TakesRollStock(StockKind kind) { return kind == StockKind::Roll; }

int DotsOf(double mm, int dpi) { return static_cast<int>(std::lround(mm * dpi / MmPerInch)); }

DotGeometry MeasureDotLabel(const PortLanguageSettings& settings) {
  DotGeometry geometry;
  geometry.LabelDots = DotsOf(settings.Paper.LabelWidthMm, settings.Dpi);
  geometry.LengthDots = DotsOf(settings.Paper.LabelHeightMm, settings.Dpi);
  geometry.GapDots = DotsOf(settings.GapMm, settings.Dpi);
  geometry.Across = settings.Paper.Across > 0 ? settings.Paper.Across : 1;
  return geometry;
}

DotFontChoice ChooseDotFont(const DotGeometry& geometry, const DotFontSize* sizes, int count,
                            int mostMagnification, bool laterOnTie) {
  const int widest = geometry.LabelDots / LabelLineWidth;
  const int tallest = geometry.LengthDots / MessageLineCount;
  DotFontChoice choice;
  int best = 0;
  for (int i = 0; i < count; ++i) {
    const int font = laterOnTie ? count - 1 - i : i;
    TryDotFont(choice, best, sizes[font], font, mostMagnification, widest, tallest);
  }
  return choice;
}

void PlaceDotLines(DotGeometry& geometry, int cell, int height) {
  const int tallest = geometry.LengthDots / MessageLineCount;
  geometry.LinePitch = tallest > height ? tallest : height;
  const int line = cell * LabelLineWidth;
  geometry.FieldX = geometry.LabelDots > line ? (geometry.LabelDots - line) / 2 : 0;
  const int block = geometry.LinePitch * (MessageLineCount - 1) + height;
  geometry.FieldY = geometry.LengthDots > block ? (geometry.LengthDots - block) / 2 : 0;
}

void ShiftDotLabel(DotGeometry& geometry, int right, int down) {
  geometry.OriginX = right > 0 ? right : 0;
  geometry.OriginY = down > 0 ? down : 0;
  if (right < 0) geometry.FieldX = geometry.FieldX + right > 0 ? geometry.FieldX + right : 0;
  if (down < 0) geometry.FieldY = geometry.FieldY + down > 0 ? geometry.FieldY + down : 0;
}

int DotFieldX(const DotGeometry& geometry, int column) {
  return column * (geometry.LabelDots + geometry.GapDots) + geometry.FieldX;
}

int DotFieldY(const DotGeometry& geometry, int n) {
  return geometry.FieldY + (n - 1) * geometry.LinePitch;
}

void PutRollRow(const LabelJob& job, const LabelRow& row, int across,
                void (*putFormat)(const LabelJob& job, const LabelRow& row, int first, int count)) {
  if (row.Test) across = 1;
  for (int first = 0; first < row.Positions; first += across) {
    const int count = row.Positions - first < across ? row.Positions - first : across;
    if (IsBlankRollLabel(row, first, across)) continue;
    putFormat(job, row, first, count);
  }
}

void DescribeDotPreview(const PortLanguageSettings& settings, LabelPreviewLook& look, int cell,
                        int linePitch) {
  look.Stock = PlacesOfStock(settings);
  look.CharPitchPt = cell * PointsPerInch / settings.Dpi;
  look.LinePitchPt = linePitch * PointsPerInch / settings.Dpi;
}

void AppendNumber(std::string& out, long long number) { out += std::to_string(number); }

void SendBytes(const LabelJob& job, const std::string& bytes) {
  job.Sink.Send(job.Sink.Context, reinterpret_cast<const unsigned char*>(bytes.data()),
                static_cast<int>(bytes.size()));
}

void SendWithCount(const LabelJob& job, std::string& form, const char* command, long long copies,
                   const char* end) {
  const size_t length = form.size();
  form += command;
  AppendNumber(form, copies);
  form += end;
  SendBytes(job, form);
  form.resize(length);
}
