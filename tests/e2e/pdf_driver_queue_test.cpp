// A pdf port's jobs on a private cupsd: a raw queue is sent the PDF itself as application/pdf,
// never raw; through a real driver queue, the DYMO LabelWriter 450 driver (printer-driver-dymo,
// with the PDF and Ghostscript filters of cups-filters), with its output captured by a backend
// that is no USB printer, what reaches the backend is the driver's raster, one label a page: one
// page per label row.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/cups_server.h"
#include "support/pdf_tools.h"
#include "support/pty/program_run.h"
#include "support/scratch_folder.h"
#include "support/shell_command.h"

namespace {

// Points in a millimetre.
constexpr double PointsPerMm = 72.0 / 25.4;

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

// Runs --print with args and LPT1 a pdf port on stock printing to queue of server.
RunResult PrintOnQueue(const CupsServer& server, const ScratchFolder& scratch,
                       const std::string& queue, const std::string& stock,
                       std::vector<std::string> args) {
  const std::string printers = scratch.Path + "/printers.toml";
  WriteTextFile(printers, "[LPT1]\ntarget = \"cups:" + queue +
                              "\"\nlanguage = \"pdf\"\nstock = \"" + stock + "\"\n");
  RunOptions options;
  options.Args = {"--printers", printers, "--print"};
  options.Args.insert(options.Args.end(), args.begin(), args.end());
  options.Env = {{"CUPS_SERVER", server.Address()}};
  return RunToEnd(options);
}

// The jobs printed on queue once the first has reached the backend, within two minutes.
std::vector<PrintedJob> WaitForJobs(const CupsServer& server, const std::string& queue) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (server.Printed(queue).empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return server.Printed(queue);
}

TEST(DriverQueue, ARawQueueIsSentThePdfAsApplicationPdf) {
  CupsServer server;
  ASSERT_TRUE(server.Running()) << server.Problem;
  ASSERT_TRUE(server.AddQueue("office"));
  ScratchFolder scratch;
  RunResult result = PrintOnQueue(server, scratch, "office", "avery-l7160",
                                  {"-c", "3", "-n", "8", "--line1", "Ann"});
  ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
  std::vector<PrintedJob> jobs = WaitForJobs(server, "office");
  ASSERT_EQ(jobs.size(), 1u) << "no job reached the backend";
  EXPECT_EQ(jobs[0].Format, "application/pdf");
  EXPECT_EQ(jobs[0].Title, "Stikwell labels");
  const std::string pdf = scratch.Path + "/received.pdf";
  WriteTextFile(pdf, jobs[0].Bytes);
  const std::vector<PdfPageSize> pages = ReadPdfPageSizes(pdf);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NEAR(pages[0].Width, 210 * PointsPerMm, 0.1);
  EXPECT_EQ(ReadPdfPageLines(pdf, 1).size(), 7u);
}

TEST(DriverQueue, DymoLabelWriterPrintsOneLabelPerRow) {
  if (access(DymoDriver, X_OK) != 0) GTEST_SKIP() << "printer-driver-dymo is not installed";
  for (const char* filter : Filters) {
    if (access(filter, X_OK) != 0) GTEST_SKIP() << filter << " is not installed";
  }
  CupsServer server;
  ASSERT_TRUE(server.Running()) << server.Problem;
  ScratchFolder scratch;
  chmod(scratch.Path.c_str(), 0755);
  const std::string ppd = scratch.Path + "/lw450.ppd";
  CaptureCommand(std::string(DymoDriver) + " cat dymo:0/cups/model/lw450.ppd > " + ppd);
  ASSERT_TRUE(server.AddDriverQueue("dymo", ppd));

  // Three rows of one 89 x 28 mm label (a 30252), through the program's own job.
  RunResult result = PrintOnQueue(
      server, scratch, "dymo", "dymo-30252",
      {"-n", "3", "--line1", "Zoe Smith", "--line3", "0123456789012345678901234567890123"});
  ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
  std::vector<PrintedJob> jobs = WaitForJobs(server, "dymo");
  ASSERT_EQ(jobs.size(), 1u) << "no job reached the backend";
  EXPECT_EQ(jobs[0].Format, "application/pdf");
  const std::string& raster = jobs[0].Bytes;
  // LabelWriter raster: each label starts with its length (ESC L) and ends with the feed to the
  // next label (ESC G), lines of dots between; the job ends with ESC E.
  const std::string escape = "\x1b";
  const std::string length = escape + "L", feed = escape + "G", end = escape + "E";
  EXPECT_EQ(raster.find("%PDF"), std::string::npos);
  EXPECT_EQ(CountOf(raster, end), 1);
  EXPECT_EQ(CountOf(raster, length), 3);
  ASSERT_EQ(CountOf(raster, feed), 3);
  std::vector<size_t> sizes;
  for (size_t start = raster.find(length); sizes.size() < 3; start += sizes.back() + 2) {
    sizes.push_back(raster.find(feed, start) - start);
  }
  // The same label three times: the same dots each time, and dots there are (a blank label of
  // that length is its empty lines, a few hundred bytes).
  EXPECT_EQ(sizes[1], sizes[0]);
  EXPECT_EQ(sizes[2], sizes[0]);
  EXPECT_GT(sizes[0], 2000u);
}

}  // namespace
