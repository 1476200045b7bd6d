// The zpl preview against a real renderer of the same format (zpl-renderer-js under Node): on
// every roll stock of the table at 152, 203 and 300 dpi, each line of the preview starts, ends and
// stands within a millimetre of where the renderer draws the printer's font, the renderer's
// narrower step of font F allowed for.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "labels/label_language.h"
#include "support/png_picture.h"
#include "support/pty/program_run.h"
#include "support/scratch_folder.h"
#include "support/shell_command.h"
#include "support/zpl_reader.h"

namespace {

const std::string RenderFolder = std::string(STIKWELL_TEST_SOURCE) + "/support/zpl_render";

// The five lines of the label drawn: full lines of wide letters, and short ones.
const std::vector<std::string> Lines = {"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", "Line 2 of words",
                                        "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "4", "Last line, 5"};

// Where one line's ink lies, in mm from the label's top left corner.
struct LineInk {
  double Top = 0, Left = 0, Right = 0;
};

bool RendererInstalled() {
  struct stat info {};
  return std::system("node --version >/dev/null 2>&1") == 0 &&
         stat((RenderFolder + "/node_modules/zpl-renderer-js/package.json").c_str(), &info) == 0;
}

void Capture(void* context, const unsigned char* bytes, int count) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes),
                                             static_cast<size_t>(count));
}

// The renderer's ink of each field of the one label of stream on a label of format's size,
// drawn at dpmm, a pixel a dot: a row "ink Y FIRST LAST ..." per inked pixel row, in mm of the
// printer's dots at dpi.
std::vector<LineInk> RenderedLines(const std::string& stream, const ZplLabelFormat& format,
                                   int dpmm, int dpi) {
  const double mmPerDot = 25.4 / dpi;
  ScratchFolder scratch;
  WriteTextFile(scratch.Path + "/labels.zpl", stream);
  const std::string command = "node " + RenderFolder + "/render.cjs " +
                              std::to_string(static_cast<double>(format.PrintWidth) / dpmm) + " " +
                              std::to_string(static_cast<double>(format.LabelLength) / dpmm) + " " +
                              std::to_string(dpmm) + " <" + scratch.Path + "/labels.zpl";
  int status = -1;
  std::istringstream output(CaptureCommand(command, &status));
  std::vector<LineInk> lines;
  std::vector<bool> seen(format.Fields.size(), false);
  lines.resize(format.Fields.size());
  std::string line;
  while (std::getline(output, line)) {
    std::istringstream words(line);
    std::string word;
    int y = 0;
    if (!(words >> word) || word != "ink" || !(words >> y)) continue;
    int first = 0, last = 0;
    while (words >> first >> last) {
      for (size_t n = 0; n < format.Fields.size(); ++n) {
        const ZplField& field = format.Fields[n];
        if (y < field.Y || y >= field.Y + field.Height) continue;
        LineInk& ink = lines[n];
        if (!seen[n]) ink = {y * mmPerDot, 1e9, -1};
        seen[n] = true;
        ink.Left = std::min(ink.Left, first * mmPerDot);
        ink.Right = std::max(ink.Right, (last + 1) * mmPerDot);
      }
    }
  }
  return status == 0 ? lines : std::vector<LineInk>{};
}

// The preview's ink of each line of its one label: bands of inked pixel rows inside the label's
// outline, top to bottom.
std::vector<LineInk> PreviewedLines(const Picture& picture) {
  constexpr double PixelsPerMm = PicturePixelsPerInch / 25.4;
  std::vector<LineInk> lines;
  bool inBand = false;
  // Two pixels of the outline at each side are not text.
  for (int y = 2; y < picture.Height() - 2; ++y) {
    int first = -1, last = -1;
    for (int x = 2; x < picture.Width() - 2; ++x) {
      if (picture.Grey(x, y) >= 128) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) {
      inBand = false;
      continue;
    }
    if (!inBand) lines.push_back({y / PixelsPerMm, 1e9, -1});
    inBand = true;
    lines.back().Left = std::min(lines.back().Left, first / PixelsPerMm);
    lines.back().Right = std::max(lines.back().Right, (last + 1) / PixelsPerMm);
  }
  return lines;
}

// A roll stock of the table, and the renderer's dots per mm for each resolution.
constexpr const char* RollStocks[] = {"dymo-30252", "dymo-99010", "brother-dk11201",
                                      "brother-dk11209", "zebra-4x1"};
struct Resolution {
  int Dpi;
  int Dpmm;
};
constexpr Resolution Resolutions[] = {{152, 6}, {203, 8}, {300, 12}};

TEST(ZplPreviewRender, EachLineStandsWhereTheRendererDrawsThePrintersFont) {
  if (!RendererInstalled())
    GTEST_SKIP() << "Node or zpl-renderer-js is missing: run 'npm ci' in tests/support/zpl_render "
                    "(./test does)";
  LabelText label;
  for (int n = 0; n < 5; ++n) AssignText(label.Line[n], Lines[static_cast<size_t>(n)].c_str());
  for (const char* stock : RollStocks) {
    for (const Resolution& resolution : Resolutions) {
      const std::string where = std::string(stock) + " at " + std::to_string(resolution.Dpi);
      SCOPED_TRACE(where);
      PortLanguageSettings settings;
      ASSERT_TRUE(ChooseStock(stock, settings.Paper));
      settings.Dpi = resolution.Dpi;
      std::string stream;
      LabelJob job{&settings, {Capture, &stream}};
      const LabelLanguage* zpl = FindLabelLanguage("zpl");
      zpl->BeginJob(job);
      LabelRow row;
      row.Labels[row.Positions++] = &label;
      zpl->PutLabelRow(job, row);
      zpl->EndJob(job);
      const ZplReading reading = ReadZpl(stream);
      ASSERT_EQ(reading.Formats.size(), 1u);
      const std::vector<LineInk> rendered =
          RenderedLines(stream, reading.Formats[0], resolution.Dpmm, resolution.Dpi);
      ASSERT_EQ(rendered.size(), 5u) << "the renderer failed on\n" << stream;

      ScratchFolder scratch;
      WriteTextFile(scratch.Path + "/printers.toml",
                    "[LPT1]\ntarget = \"" + scratch.Path + "/out.zpl\"\nlanguage = \"zpl\"\n" +
                        "stock = \"" + stock + "\"\ndpi = " + std::to_string(resolution.Dpi) +
                        "\n");
      RunOptions options;
      options.Args = {"--printers", scratch.Path + "/printers.toml", "--preview",
                      scratch.Path + "/preview.png"};
      for (int n = 0; n < 5; ++n) {
        options.Args.push_back("--line" + std::to_string(n + 1));
        options.Args.push_back(Lines[static_cast<size_t>(n)]);
      }
      RunResult result = RunToEnd(options);
      ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
      Picture picture(scratch.Path + "/preview.png");
      ASSERT_TRUE(picture.Loaded());
      const std::vector<LineInk> previewed = PreviewedLines(picture);
      ASSERT_EQ(previewed.size(), 5u);
      for (size_t n = 0; n < 5; ++n) {
        SCOPED_TRACE("line " + std::to_string(n + 1));
        const LineInk& a = previewed[n];
        const LineInk& b = rendered[n];
        std::printf("%s line %zu: preview %.2f..%.2f top %.2f, renderer %.2f..%.2f top %.2f mm\n",
                    where.c_str(), n + 1, a.Left, a.Right, a.Top, b.Left, b.Right, b.Top);
        // The renderer steps from one character to the next by 6/5 of the font's width, which is
        // the printer's cell for font D (10 + 2 dots) but 0.4 dot short of it for font F (13 + 3):
        // its lines of font F end short by that much a character.
        const ZplField& field = reading.Formats[0].Fields[n];
        const double cell = field.Font == 'F' ? field.Width * 16.0 / 13 : field.Width * 1.2;
        const double shortMm = (static_cast<double>(Lines[n].size()) - 1) *
                               (cell - field.Width * 1.2) * 25.4 / resolution.Dpi;
        EXPECT_NEAR(a.Left, b.Left, 1.0);
        EXPECT_NEAR(a.Right - shortMm, b.Right, 1.0) << shortMm << " mm short";
        EXPECT_NEAR(a.Top, b.Top, 1.0);
      }
    }
  }
}

}  // namespace
