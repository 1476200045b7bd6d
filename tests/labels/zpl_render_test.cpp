// The ZPL writer's labels drawn by a real renderer (zpl-renderer-js under Node): the picture has
// the format's size, and the ink of each text line falls inside its label, on its own line, with
// all 34 characters on the label.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "labels/label_language.h"
#include "support/scratch_folder.h"
#include "support/shell_command.h"
#include "support/zpl_reader.h"

namespace {

const std::string RenderFolder = std::string(STIKWELL_TEST_SOURCE) + "/support/zpl_render";

// One run of dark pixels on pixel row Y, from column First to Last.
struct InkRow {
  int Y, First, Last;
};

// One rendered label: its size in pixels and its inked rows.
struct RenderedLabel {
  int Width = 0, Height = 0;
  std::vector<InkRow> Ink;
};

bool RendererInstalled() {
  struct stat info {};
  return std::system("node --version >/dev/null 2>&1") == 0 &&
         stat((RenderFolder + "/node_modules/zpl-renderer-js/package.json").c_str(), &info) == 0;
}

// Renders stream on labels of widthDots x lengthDots at dpmm; empty when the renderer failed.
std::vector<RenderedLabel> Render(const std::string& stream, int widthDots, int lengthDots,
                                  int dpmm) {
  ScratchFolder scratch;
  const std::string input = scratch.Path + "/labels.zpl";
  std::FILE* file = std::fopen(input.c_str(), "wb");
  if (file == nullptr) return {};
  std::fwrite(stream.data(), 1, stream.size(), file);
  std::fclose(file);
  const std::string command = "node " + RenderFolder + "/render.cjs " +
                              std::to_string(static_cast<double>(widthDots) / dpmm) + " " +
                              std::to_string(static_cast<double>(lengthDots) / dpmm) + " " +
                              std::to_string(dpmm) + " <" + input;
  int status = -1;
  const std::string output = CaptureCommand(command, &status);
  if (status != 0) return {};
  std::vector<RenderedLabel> labels;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "label") {
      labels.emplace_back();
      words >> labels.back().Width >> labels.back().Height;
    } else if (word == "ink" && !labels.empty()) {
      InkRow row{};
      words >> row.Y;
      while (words >> row.First >> row.Last) labels.back().Ink.push_back(row);
    }
  }
  return labels;
}

// The ink between rows top and bottom and columns left and right (inclusive), merged: its first
// and last column; false when there is none.
bool InkBetween(const RenderedLabel& label, int top, int bottom, int left, int right, int& first,
                int& last) {
  first = 1 << 30;
  last = -1;
  for (const InkRow& row : label.Ink) {
    if (row.Y < top || row.Y > bottom || row.Last < left || row.First > right) continue;
    first = std::min(first, row.First);
    last = std::max(last, row.Last);
  }
  return last >= 0;
}

void Capture(void* context, const unsigned char* bytes, int count) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes),
                                             static_cast<size_t>(count));
}

// A stock at a resolution, with labels across, and the renderer's dots per mm.
struct RenderCase {
  const char* Stock;
  int Dpi;
  int Dpmm;
  int Positions;
  bool FirstBlank;
};

// clang-format off
constexpr RenderCase RenderCases[] = {
  // stock          dpi  dpmm  across  first position blank
  { "dymo-30252",   203, 8,    1,      false },
  { "zebra-4x1",    203, 8,    1,      false },
  { "zebra-4x1",    300, 12,   1,      false },
  { "62x29mm",      203, 8,    1,      false },
  { "50x25mm",      203, 8,    3,      true  },
};
// clang-format on

TEST(ZplRenderTest, EachLineInksItsOwnPlaceInsideItsLabel) {
  if (!RendererInstalled())
    GTEST_SKIP() << "Node or zpl-renderer-js is missing: run 'npm ci' in tests/support/zpl_render "
                    "(./test does)";
  LabelText label;
  const char* lines[] = {"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", "Line 2 ^~_ caret tilde underscore",
                         "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "4", "Last line, 5"};
  for (int n = 0; n < 5; ++n) AssignText(label.Line[n], lines[n]);
  for (const RenderCase& row : RenderCases) {
    SCOPED_TRACE(std::string(row.Stock) + " at " + std::to_string(row.Dpi));
    PortLanguageSettings settings;
    ASSERT_TRUE(ChooseStock(row.Stock, settings.Paper));
    settings.Dpi = row.Dpi;
    std::string stream;
    LabelJob job{&settings, {Capture, &stream}};
    const LabelLanguage* zpl = FindLabelLanguage("zpl");
    zpl->BeginJob(job);
    LabelRow labels;
    for (int i = 0; i < row.Positions; ++i)
      labels.Labels[labels.Positions++] = i == 0 && row.FirstBlank ? nullptr : &label;
    zpl->PutLabelRow(job, labels);
    zpl->EndJob(job);
    ZplReading reading = ReadZpl(stream);
    ASSERT_EQ(reading.Error, "");
    ASSERT_EQ(reading.Formats.size(), 1u);
    const ZplLabelFormat& format = reading.Formats[0];
    std::vector<RenderedLabel> rendered =
        Render(stream, format.PrintWidth, format.LabelLength, row.Dpmm);
    ASSERT_EQ(rendered.size(), 1u) << "the renderer failed on\n" << stream;
    const RenderedLabel& picture = rendered[0];
    EXPECT_NEAR(picture.Width, format.PrintWidth, 1);
    EXPECT_NEAR(picture.Height, format.LabelLength, 1);
    const int labelDots =
        static_cast<int>(std::lround(settings.Paper.LabelWidthMm * row.Dpi / 25.4));
    const int pitch = labelDots + static_cast<int>(std::lround(settings.GapMm * row.Dpi / 25.4));
    // The renderer draws with an outline font: its accents and underscores may reach a quarter of
    // a millimetre past the bitmap font's cell.
    const int slack = row.Dpmm / 4;
    for (size_t i = 0; i < format.Fields.size(); ++i) {
      const ZplField& field = format.Fields[i];
      const int position = static_cast<int>(i / 5) + (row.FirstBlank ? 1 : 0);
      const int left = position * pitch;
      SCOPED_TRACE("position " + std::to_string(position + 1) + " line " +
                   std::to_string(i % 5 + 1));
      int first = 0;
      int last = 0;
      // The line's ink lies on its label, in its own band, which the other lines do not reach.
      ASSERT_TRUE(InkBetween(picture, field.Y - slack, field.Y + field.Height - 1 + slack, left,
                             left + pitch - 1, first, last));
      EXPECT_GE(first, field.X);
      EXPECT_LT(last, left + labelDots);
      // 34 wide letters reach well across the label and stay on it.
      if (i % 5 == 0 || i % 5 == 2) {
        EXPECT_GT(last - first, labelDots / 2);
      }
    }
    // Nothing is inked outside the bands of the lines, across two labels, or in a blank position.
    for (const InkRow& ink : picture.Ink) {
      bool inBand = false;
      for (const ZplField& field : format.Fields)
        inBand = inBand || (ink.Y >= field.Y - slack && ink.Y < field.Y + field.Height + slack);
      EXPECT_TRUE(inBand) << "ink at row " << ink.Y;
      EXPECT_EQ(ink.First / pitch, ink.Last / pitch) << "ink across labels at row " << ink.Y;
      EXPECT_LT(ink.Last % pitch, labelDots) << "ink in the gap at row " << ink.Y;
      if (row.FirstBlank) {
        EXPECT_GE(ink.First, pitch) << "ink in the blank position at row " << ink.Y;
      }
    }
  }
}

}  // namespace
