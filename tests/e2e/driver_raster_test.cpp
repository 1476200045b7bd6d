// Where the text lands on real label driver queues, made as a user makes them (lpadmin -m MODEL,
// nothing else): the DYMO LabelWriter 450 (printer-driver-dymo) and the Brother QL-800
// (printer-driver-ptouch) on a private cupsd, their output captured by a backend that is no
// printer and decoded to dots. For every roll stock of the table that a driver has, the form, the
// test label and a list come out on labels of the stock's length, with every dot of text at least
// 1 mm inside the driver's printable raster: where a page that is black all over comes out black.
// A stock the driver lacks is refused before anything is sent.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/cups_server.h"
#include "support/label_raster.h"
#include "support/pty/program_run.h"
#include "support/scratch_folder.h"
#include "support/shell_command.h"

namespace {

// Both drivers print at 300 dpi; text keeps at least 1 mm from the printable raster's edges.
constexpr double DotsPerMm = 300 / 25.4;
constexpr int ClearDots = static_cast<int>(DotsPerMm + 0.99);

// A driver: its model as lpinfo -m lists it, its filters, and its raster decoder.
struct DriverRow {
  const char* Queue;
  const char* Model;
  std::vector<std::string> Programs;
  std::vector<RasterPicture> (*Decode)(const std::string& bytes, std::string& problem);
};

const DriverRow Dymo = {"dymo",
                        "dymo:0/cups/model/lw450.ppd",
                        {"/usr/lib/cups/driver/dymo", "/usr/lib/cups/filter/pdftopdf",
                         "/usr/lib/cups/filter/gstoraster", "/usr/lib/cups/filter/raster2dymolw"},
                        DecodeDymoRaster};

const DriverRow Brother = {"ql",
                           "ptouch:0/ppd/ptouch-driver/Brother-QL-800-ptouch-ql.ppd",
                           {"/usr/lib/cups/driver/ptouch", "/usr/lib/cups/filter/pdftopdf",
                            "/usr/lib/cups/filter/rastertoptch", "/usr/lib/cups/filter/pstops"},
                           DecodeBrotherRaster};

// A roll stock of the table and its size in mm.
struct StockRow {
  const char* Name;
  double WidthMm;
  double HeightMm;
};

constexpr StockRow RollStocks[] = {
    {"dymo-30252", 89, 28},
    {"dymo-99010", 89, 28},
    {"brother-dk11201", 90, 29},
    {"brother-dk11209", 62, 29},
};

// Whether a label fed lengthMm long is one of side mm, whole (DYMO) or less its two unprintable
// ends (Brother).
bool IsNearSide(double lengthMm, double sideMm) {
  return lengthMm <= sideMm + 1 && lengthMm >= sideMm - 7;
}

// A list of three addresses, the last one a single line.
constexpr char ThreeAddresses[] =
    "ACME Ltd\nPO Box 12\nQueenstown 9300\n\nJo Bloggs\n1 The Street\nRuritania\n\nZed\n";

// What the program is asked to print, and how many labels it makes.
struct PrintRow {
  const char* What;
  std::vector<std::string> Args;
  size_t Labels;
};

// The test's server, queue and scratch folder.
class DriverRaster {
 public:
  explicit DriverRaster(const DriverRow& driver) : Driver(driver) {
    chmod(Scratch.Path.c_str(), 0755);
    Ready = Server.Running() && Server.AddModelQueue(driver.Queue, driver.Model);
    WriteTextFile(Scratch.Path + "/list.txt", ThreeAddresses);
    CaptureCommand("gs -q -sDEVICE=pdfwrite -o " + Scratch.Path +
                   "/black.pdf -dDEVICEWIDTHPOINTS=400 -dDEVICEHEIGHTPOINTS=400 -dFIXEDMEDIA "
                   "-c '0 0 400 400 rectfill showpage'");
  }

  // Runs the program with args, LPT1 a pdf port on stock printing to the queue.
  RunResult Print(const std::string& stock, const std::vector<std::string>& args) {
    const std::string printers = Scratch.Path + "/printers.toml";
    WriteTextFile(printers, std::string("[LPT1]\ntarget = \"cups:") + Driver.Queue +
                                "\"\nlanguage = \"pdf\"\nstock = \"" + stock + "\"\n");
    RunOptions options;
    options.Args = {"--printers", printers};
    options.Args.insert(options.Args.end(), args.begin(), args.end());
    options.Env = {{"CUPS_SERVER", Server.Address()}};
    return RunToEnd(options);
  }

  // The job that count - 1 jobs came before, once the backend has it (within two minutes).
  PrintedJob WaitForJob(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (Server.Printed(Driver.Queue).size() < count &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<PrintedJob> jobs = Server.Printed(Driver.Queue);
    return jobs.size() >= count ? jobs[count - 1] : PrintedJob{};
  }

  // The page size the driver was given for job id, once the server's log tells it (it writes
  // its log in its own time), within a minute.
  std::string PageSizeOf(int id) {
    const std::regex option("\\[Job " + std::to_string(id) + "\\][^\\n]*PageSize=([A-Za-z0-9.]+)");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    do {
      std::smatch found;
      const std::string log = Server.ErrorLog();
      if (std::regex_search(log, found, option)) return found[1].str();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return "";
  }

  // The printable raster of page size name: where a page black all over comes out black.
  RasterBox PrintableRaster(const std::string& name, size_t count) {
    Server.Run(std::string("lp -d ") + Driver.Queue + " -o PageSize=" + name +
               " -o print-scaling=fill " + Scratch.Path + "/black.pdf");
    std::string problem;
    std::vector<RasterPicture> pages = Driver.Decode(WaitForJob(count).Bytes, problem);
    return pages.empty() ? RasterBox{} : FindBlackBox(pages[0]);
  }

  const DriverRow& Driver;
  CupsServer Server;
  ScratchFolder Scratch;
  bool Ready = false;
};

// The findings for a stock: the printable raster and each label's text, in mm from its edges.
std::string Describe(const RasterBox& text, const RasterBox& raster) {
  char line[160];
  std::snprintf(line, sizeof line,
                "text %.2f / %.2f mm from the raster's first / last dot, %.2f / %.2f mm from its "
                "first / last line",
                (text.Left - raster.Left) / DotsPerMm, (raster.Right - text.Right) / DotsPerMm,
                (text.Top - raster.Top) / DotsPerMm, (raster.Bottom - text.Bottom) / DotsPerMm);
  return line;
}

void CheckDriver(const DriverRow& driver) {
  for (const std::string& program : driver.Programs) {
    if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not installed";
  }
  DriverRaster test(driver);
  ASSERT_TRUE(test.Ready) << test.Server.Problem;
  const std::vector<PrintRow> prints = {
      {"the test label", {"--test"}, 1},
      {"the form",
       {"--print", "-n", "2", "--line1", "Zoe Smith", "--line3",
        "0123456789012345678901234567890123", "--line5", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"},
       2},
      {"a list", {"--print", "--list", test.Scratch.Path + "/list.txt"}, 3},
  };
  size_t jobs = 0;
  for (const StockRow& stock : RollStocks) {
    std::vector<PrintedJob> printed;
    for (const PrintRow& print : prints) {
      RunResult result = test.Print(stock.Name, print.Args);
      if (result.ExitCode == 78 && printed.empty()) break;
      ASSERT_EQ(result.ExitCode, 0) << stock.Name << " " << print.What << ": " << result.Stderr;
      printed.push_back(test.WaitForJob(++jobs));
    }
    if (printed.empty()) {
      // A stock the driver lacks: refused by the check, and nothing sent.
      EXPECT_EQ(test.Server.Printed(driver.Queue).size(), jobs) << stock.Name;
      continue;
    }
    const std::string pageSize = test.PageSizeOf(printed[0].Id);
    ASSERT_FALSE(pageSize.empty()) << stock.Name << ": the driver was given no page size";
    const RasterBox raster = test.PrintableRaster(pageSize, ++jobs);
    ASSERT_FALSE(raster.Empty) << stock.Name << " " << pageSize;
    for (size_t n = 0; n < prints.size(); ++n) {
      const PrintRow& print = prints[n];
      const std::string what = std::string(stock.Name) + " " + print.What;
      EXPECT_EQ(test.PageSizeOf(printed[n].Id), pageSize) << what;
      std::string problem;
      std::vector<RasterPicture> labels = driver.Decode(printed[n].Bytes, problem);
      EXPECT_EQ(problem, "") << what;
      ASSERT_EQ(labels.size(), print.Labels) << what;
      for (const RasterPicture& label : labels) {
        // The label the driver feeds is the stock's, not its default page: the DYMO driver gives
        // the page's length, the Brother driver the lines it prints (the page less its ends).
        const double length = label.LengthLines / DotsPerMm;
        EXPECT_TRUE(IsNearSide(length, stock.WidthMm) || IsNearSide(length, stock.HeightMm))
            << what << ": " << length << " mm long";
        const RasterBox text = FindBlackBox(label);
        ASSERT_FALSE(text.Empty) << what;
        std::string where = what;
        where += " (" + pageSize + "): " + Describe(text, raster);
        EXPECT_GE(text.Left - raster.Left, ClearDots) << where;
        EXPECT_GE(raster.Right - text.Right, ClearDots) << where;
        EXPECT_GE(text.Top - raster.Top, ClearDots) << where;
        EXPECT_GE(raster.Bottom - text.Bottom, ClearDots) << where;
        if (&label == &labels.front()) std::printf("%s %s\n", driver.Queue, where.c_str());
      }
    }
  }
  // A stock of no size the driver has: refused, and nothing sent.
  RunResult refused = test.Print("zebra-4x1", {"--print"});
  EXPECT_EQ(refused.ExitCode, 78);
  EXPECT_NE(refused.Stderr.find(std::string("stikwell: cups:") + driver.Queue +
                                ": no 101.6 x 25.4 mm media (it has: "),
            std::string::npos)
      << refused.Stderr;
  EXPECT_EQ(test.Server.Printed(driver.Queue).size(), jobs);
}

TEST(DriverRaster, DymoLabelWriter450) { CheckDriver(Dymo); }

TEST(DriverRaster, BrotherQl800) { CheckDriver(Brother); }

}  // namespace
