// A label PDF through a real driver queue: the DYMO LabelWriter 450 driver (printer-driver-dymo,
// with the PDF and Ghostscript filters of cups-filters) on a private cupsd, its output captured
// by a backend that is no USB printer. What reaches the backend is the driver's raster, one label
// a page: one page per label row.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "pdf/label_document.h"
#include "pdf/label_layout.h"
#include "support/cups_server.h"
#include "support/pdf_tools.h"
#include "support/scratch_folder.h"

namespace {

// The driver's generator and the filters a PDF job needs.
constexpr const char DymoDriver[] = "/usr/lib/cups/driver/dymo";
constexpr const char* Filters[] = {"/usr/lib/cups/filter/pdftopdf",
                                   "/usr/lib/cups/filter/gstoraster",
                                   "/usr/lib/cups/filter/raster2dymolw"};

// Times bytes holds needle.
int CountOf(const std::string& bytes, const std::string& needle) {
  int count = 0;
  for (size_t at = bytes.find(needle); at != std::string::npos; at = bytes.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

TEST(DriverQueue, DymoLabelWriterPrintsOneLabelPerRow) {
  if (access(DymoDriver, X_OK) != 0) GTEST_SKIP() << "printer-driver-dymo is not installed";
  for (const char* filter : Filters) {
    if (access(filter, X_OK) != 0) GTEST_SKIP() << filter << " is not installed";
  }
  CupsServer server;
  ASSERT_TRUE(server.Running()) << server.Problem;
  ScratchFolder scratch;
  const std::string ppd = scratch.Path + "/lw450.ppd";
  CaptureCommand(std::string(DymoDriver) + " cat dymo:0/cups/model/lw450.ppd > " + ppd);
  ASSERT_TRUE(server.AddDriverQueue("dymo", ppd));

  // Three rows of one 89 x 28 mm label (a 30252) and a fourth left blank, in the printable area the
  // driver's PPD gives that stock: 4.32 pt at three edges, 16.56 pt at the far end of the label's
  // length.
  StockGeometry stock;
  stock.LabelWidthMm = 89;
  stock.LabelHeightMm = 28;
  stock.LabelMarginMm = 1;
  stock.PageMarginLeftMm = 4.32 / PointsPerMm;
  stock.PageMarginRightMm = 16.56 / PointsPerMm;
  stock.PageMarginTopMm = 4.32 / PointsPerMm;
  stock.PageMarginBottomMm = 4.32 / PointsPerMm;
  const std::string pdf = scratch.Path + "/labels.pdf";
  chmod(scratch.Path.c_str(), 0755);
  LabelDocumentTarget target;
  target.Path = pdf.c_str();
  LabelDocument* document = nullptr;
  ASSERT_EQ(OpenLabelDocument(target, {}, document).Failure, LabelFailure::None);
  for (int row = 0; row < 4; ++row) {
    LabelPlace place = PlaceLabel(stock, 1, row, 0);
    BeginLabelPage(document, PageSizeFor(stock, 1));
    std::string first = "Row " + std::to_string(row + 1);
    DrawnLabelText text;
    text.Lines[0] = first;
    text.Lines[1] = "Zoë Ærøskøbing";
    text.Lines[2] = std::string_view("0123456789012345678901234567890123");
    text.LineCount = row < 3 ? 3 : 0;
    LabelStyle style;
    style.Margins = place.Margins;
    DrawLabel(document, place.Box, style, text);
    EndLabelPage(document);
  }
  ASSERT_EQ(CloseLabelDocument(document).Failure, LabelFailure::None);

  std::string output;
  ASSERT_TRUE(server.Run("lp -d dymo -o media=w79h252 " + pdf, &output)) << output;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (server.Printed("dymo").empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::vector<PrintedJob> jobs = server.Printed("dymo");
  ASSERT_EQ(jobs.size(), 1u) << "no job reached the backend";
  const std::string& raster = jobs[0].Bytes;
  // LabelWriter raster: each label starts with its length (ESC L) and ends with the feed to the
  // next label (ESC G), lines of dots between; the job ends with ESC E.
  const std::string escape = "\x1b";
  const std::string length = escape + "L", feed = escape + "G", end = escape + "E";
  EXPECT_EQ(raster.find("%PDF"), std::string::npos);
  EXPECT_EQ(CountOf(raster, end), 1);
  EXPECT_EQ(CountOf(raster, length), 4);
  ASSERT_EQ(CountOf(raster, feed), 4);
  std::vector<size_t> sizes;
  for (size_t start = raster.find(length); sizes.size() < 4; start += sizes.back() + 2) {
    sizes.push_back(raster.find(feed, start) - start);
  }
  // A label with text carries its dots: far more bytes than the blank label's empty lines.
  for (size_t label = 0; label < 3; ++label) {
    EXPECT_GT(sizes[label], 2 * sizes[3]) << "label " << label + 1;
  }
}

}  // namespace
