// Label PDFs: pages per second through the label document (the drawing module loaded on first
// use, the text cleaned, the label laid out) against a minimal cairo program drawing the same
// text runs on the same pages (the floor), in one run, rounds interleaved; and the peak resident
// memory of 10,000 pages against 10 pages, each in a process of its own.

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/label_document.h"
#include "pdf/label_layout.h"

namespace {

// Pages of each timed document, and the rounds.
constexpr int TimedPages = 5000;
constexpr int Rounds = 5;

// The lines of every label: a full address with accents.
const char* const Lines[] = {"ACME Ltd, Att. Zoë Ærøskøbing", "PO Box 12", "Queenstown 9300",
                             "Ruritania", "Order 4711 / 2026-12-24"};

// A dymo-30252 sized roll label: 89 x 28 mm, 2 mm clear of text.
StockGeometry Roll() {
  StockGeometry stock;
  stock.LabelWidthMm = 89;
  stock.LabelHeightMm = 28;
  stock.LabelMarginMm = 2;
  return stock;
}

// A writer that counts and drops the bytes.
size_t BytesWritten = 0;

bool CountBytes(void*, const unsigned char*, size_t count) {
  BytesWritten += count;
  return true;
}

// Draws pages one-label pages through the label document; false when it failed.
bool DrawWithDocument(int pages) {
  LabelDocumentTarget target;
  target.Writer = CountBytes;
  LabelDocument* document = nullptr;
  if (OpenLabelDocument(target, {}, document).Failure != LabelFailure::None) return false;
  const StockGeometry stock = Roll();
  DrawnLabelText text;
  for (const char* line : Lines) text.Lines[text.LineCount++] = line;
  for (int row = 0; row < pages; ++row) {
    LabelPlace place = PlaceLabel(stock, 1, row, 0);
    BeginLabelPage(document, PageSizeFor(stock, 1));
    LabelStyle style;
    style.Margins = place.Margins;
    DrawLabel(document, place.Box, style, text);
    EndLabelPage(document);
  }
  return CloseLabelDocument(document).Failure == LabelFailure::None;
}

cairo_status_t DropBytes(void*, const unsigned char*, unsigned int length) {
  BytesWritten += length;
  return CAIRO_STATUS_SUCCESS;
}

// The floor: the same pages and text runs with cairo alone, the font found once, its size and
// the baselines fixed in advance.
bool DrawWithCairo(int pages) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("monospace"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);
  const double width = 89 * PointsPerMm;
  const double height = 28 * PointsPerMm;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(DropBytes, nullptr, width, height);
  cairo_t* cairo = cairo_create(surface);
  cairo_set_font_face(cairo, face);
  cairo_set_font_size(cairo, 11.5);
  for (int page = 0; page < pages; ++page) {
    cairo_pdf_surface_set_size(surface, width, height);
    cairo_set_source_rgb(cairo, 0, 0, 0);
    for (int line = 0; line < 5; ++line) {
      cairo_move_to(cairo, 6, 16 + line * 13.4);
      cairo_show_text(cairo, Lines[line]);
    }
    cairo_show_page(cairo);
  }
  cairo_destroy(cairo);
  cairo_surface_finish(surface);
  bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  cairo_font_face_destroy(face);
  return ok;
}

// Seconds that draw took for pages.
double Time(bool (*draw)(int), int pages) {
  auto start = std::chrono::steady_clock::now();
  if (!draw(pages)) {
    std::fprintf(stderr, "pdf_bench: drawing failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peak resident memory of this process so far, in KiB (VmHWM).
long PeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// The peak resident memory of a process of its own that draws pages with draw, in KiB.
long PeakKiBFor(bool (*draw)(int), int pages) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    long peak = draw(pages) ? PeakKiB() : -1;
    ssize_t ignored = write(ends[1], &peak, sizeof peak);
    (void)ignored;
    _exit(0);
  }
  close(ends[1]);
  long peak = -1;
  if (read(ends[0], &peak, sizeof peak) != sizeof peak) peak = -1;
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return peak;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  // Both warm up once: the module loaded, fontconfig's cache read.
  Time(DrawWithDocument, 10);
  Time(DrawWithCairo, 10);
  std::vector<double> ours, floor;
  for (int round = 0; round < Rounds; ++round) {
    ours.push_back(Time(DrawWithDocument, TimedPages));
    floor.push_back(Time(DrawWithCairo, TimedPages));
  }
  double oursRate = TimedPages / Median(ours);
  double floorRate = TimedPages / Median(floor);
  std::printf("PDF pages per second (%d pages, median of %d rounds)\n", TimedPages, Rounds);
  std::printf("  label document   %9.0f\n", oursRate);
  std::printf("  cairo alone      %9.0f   (the floor)\n", floorRate);
  std::printf("  floor / ours     %9.2fx  (goal: at most 2x)\n", floorRate / oursRate);

  long small = PeakKiBFor(DrawWithDocument, 10);
  long large = PeakKiBFor(DrawWithDocument, 10000);
  std::printf("Peak resident memory, label document\n");
  std::printf("  10 pages         %9ld KiB\n", small);
  std::printf("  10,000 pages     %9ld KiB\n", large);
  std::printf("  difference       %9.2f MiB (goal: within 16 MiB)\n", (large - small) / 1024.0);
  return 0;
}
