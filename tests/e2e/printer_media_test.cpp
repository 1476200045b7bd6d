// An IPP printer that lists its media and says which is loaded, met by a pdf port: a stock of a
// size it lacks is a setup mistake (78), labels of another size loaded leave it not ready (75),
// and in neither case is a job created; with the stock's labels loaded the job goes ahead.

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <string>

#include "support/pty/program_run.h"
#include "support/scratch_folder.h"
#include "support/stalled_ipp_server.h"

namespace {

// Collects what ippWriteIO writes.
ssize_t Collect(void* context, ipp_uchar_t* bytes, size_t count) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), count);
  return static_cast<ssize_t>(count);
}

// The printer's media as attributes of its printer group: one media of width x length
// (hundredths of mm) with 1.5 mm margins, and the media loaded.
std::string MediaAttributes(int width, int length, const char* loaded) {
  ipp_t* ipp = ippNew();
  ipp_t* size = ippNew();
  ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", width);
  ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension", length);
  ipp_t* media = ippNew();
  ippAddCollection(media, IPP_TAG_ZERO, "media-size", size);
  for (const char* margin :
       {"media-bottom-margin", "media-left-margin", "media-right-margin", "media-top-margin"})
    ippAddInteger(media, IPP_TAG_ZERO, IPP_TAG_INTEGER, margin, 150);
  ippAddCollection(ipp, IPP_TAG_PRINTER, "media-col-database", media);
  ippAddString(ipp, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "media-ready", nullptr, loaded);
  ippDelete(size);
  ippDelete(media);
  std::string bytes;
  ippWriteIO(&bytes, Collect, 1, nullptr, ipp);
  ippDelete(ipp);
  // The attributes alone: after the message's header and its printer group's tag, before the
  // end tag.
  return bytes.size() > 10 ? bytes.substr(9, bytes.size() - 10) : "";
}

struct MediaCase {
  const char* What;
  int Width, Length;  // the printer's one media, hundredths of mm
  const char* Loaded;
  int Status;
  const char* Says;  // after "stikwell: TARGET: "
  int Jobs;
};

const MediaCase Cases[] = {
    {"other labels loaded", 2800, 8900, "na_letter_8.5x11in", 75,
     "89 x 28 mm labels are not loaded (loaded: na_letter_8.5x11in)", 0},
    {"no media of the size", 2900, 6200, "om_small_29x62mm", 78,
     "no 89 x 28 mm media (it has: 29 x 62 mm)", 0},
    {"the stock's labels loaded", 2800, 8900, "om_address_28x89mm", -2, "", 1},
};

TEST(PrinterMedia, AnIppPrintersMediaDecidesTheCheckBeforeAnyJob) {
  for (const MediaCase& c : Cases) {
    SCOPED_TRACE(c.What);
    StalledIppServer printer(Stall::Closes, MediaAttributes(c.Width, c.Length, c.Loaded));
    ASSERT_FALSE(printer.Uri.empty());
    ScratchFolder scratch;
    WriteTextFile(scratch.Path + "/printers.toml", "[LPT1]\ntarget = \"" + printer.Uri +
                                                       "\"\nlanguage = \"pdf\"\n"
                                                       "stock = \"dymo-30252\"\n");
    RunOptions options;
    options.Args = {"--printers", scratch.Path + "/printers.toml", "--print", "--line1", "Ann"};
    RunResult result = RunToEnd(options);
    if (c.Status >= 0) {
      EXPECT_EQ(result.ExitCode, c.Status) << result.Stderr;
      EXPECT_EQ(result.Stderr, "stikwell: " + printer.Uri + ": " + c.Says + "\n");
    } else {
      EXPECT_NE(result.Stderr.find("Runtime error"), std::string::npos) << result.Stderr;
    }
    EXPECT_EQ(printer.JobsCreated(), c.Jobs);
  }
}

}  // namespace
