// Network printers without a screen, on the real program: a printer that takes the connection
// and never reads ends the run with 152 and the reason after the progress deadline, a host name
// that does not exist is a mistake of the setup (78, naming the host), and a name server that
// never answers keeps the check no longer than the connect budget. The deadlines pass on a clock
// that runs fast; the names are looked up in namespaces whose hosts file and name server the test
// makes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/pty/e2e_support.h"
#include "support/pty/program_run.h"
#include "support/scratch_folder.h"
#include "support/socket_server.h"

namespace {

// How much faster than real time the program's clock runs: 30 s pass in 1.5 s.
constexpr const char ClockRate[] = "20";

// The status of the launcher when the namespaces cannot be made here.
constexpr int NoNamespaces = 77;

// The variables of a run on the fast clock, with extra ones.
std::vector<std::pair<std::string, std::string>> OnAFastClock(
    std::vector<std::pair<std::string, std::string>> extra) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  extra.push_back({"LD_PRELOAD", STIKWELL_FAST_CLOCK});
  extra.push_back({"FAST_CLOCK_RATE", ClockRate});
  // The shim comes before the sanitizer's runtime in a sanitized build.
  extra.push_back(
      {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"});
  return extra;
}

// A printer that takes the connection and never reads: the job ends with 152 and why once it has
// taken nothing for 30 seconds, whether the writes wait (a large sheet) or only the close does
// (a sheet that fits the socket's buffer but not the printer's window, never acknowledged). A
// job the printer's system took whole (the test label fits its window) is done.
TEST(NetworkPrinter, APrinterThatNeverReadsEndsTheJobAfterTheProgressDeadline) {
  struct Case {
    std::vector<std::string> Args;
    const char* Place;
  };
  const Case cases[] = {
      {{"--print", "--columns", "9", "--amount", "5000", "--line1", "x"}, "PrintLabels"},
      {{"--print", "--columns", "9", "--amount", "4", "--line1", "x"}, "PrintLabels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args[4]);
    SocketServer printer(SocketServerMode::Stall);
    ASSERT_FALSE(printer.Target.empty());
    RunOptions options;
    options.Args = c.Args;
    options.Env = OnAFastClock({{"STIKWELL_LPT1", printer.Target}});
    const RunResult result = RunToEnd(options, GuardMs);
    ASSERT_FALSE(result.TimedOut) << "the run hangs on a printer that never reads";
    EXPECT_EQ(result.ExitCode, 152) << result.Stderr;
    EXPECT_EQ(result.Stderr, std::string("stikwell: Runtime error 152 at ") + c.Place +
                                 ".\nstikwell: " + printer.Target +
                                 ": the printer took no data for 30 seconds\n");
  }
}

// Every failed printer check is followed by the printer it asked and why, as a failed printer
// operation is: a refused connection, a print server that is not there.
TEST(NetworkPrinter, AFailedCheckNamesThePrinterAndWhy) {
  const std::string refusing = RefusingSocketTarget();
  ASSERT_FALSE(refusing.empty());
  const std::string nowhere = refusing.substr(std::string("socket://").size());
  struct Case {
    std::vector<std::pair<std::string, std::string>> Env;
    std::string Reason;
  };
  const Case cases[] = {
      {{{"STIKWELL_LPT1", refusing}}, refusing + ": Connection refused"},
      {{{"STIKWELL_LPT1", "cups:labels"}, {"CUPS_SERVER", nowhere}},
       "cups:labels: cannot reach the print server 127.0.0.1: Connection refused"},
  };
  for (const Case& c : cases) {
    for (const std::string mode : {"--print", "--test"}) {
      SCOPED_TRACE(c.Reason + " " + mode);
      RunOptions options;
      options.Args = {mode};
      options.Env = c.Env;
      const RunResult result = RunToEnd(options, GuardMs);
      EXPECT_EQ(result.ExitCode, 75);
      EXPECT_EQ(result.Stderr, "stikwell: Print not ready.\nstikwell: " + c.Reason + "\n");
    }
  }
}

// Runs the program with args under the launcher whose hosts file holds hosts and whose name
// server is mode ("files": none, "silent": one that never answers).
RunResult RunWithNames(const ScratchFolder& folder, const std::string& hosts,
                       const std::string& mode, const std::vector<std::string>& args,
                       std::vector<std::pair<std::string, std::string>> env) {
  const std::string file = folder.Path + "/hosts";
  WriteTextFile(file, hosts);
  RunOptions options;
  options.Args = {file, mode, "--", STIKWELL_BINARY};
  options.Args.insert(options.Args.end(), args.begin(), args.end());
  options.Env = OnAFastClock(std::move(env));
  ProgramRun run(options, STIKWELL_PRIVATE_RESOLVER);
  return run.Finish(GuardMs);
}

// Skips the test when the launcher could not make its namespaces.
#define SKIP_WITHOUT_NAMESPACES(result)                            \
  if ((result).ExitCode == NoNamespaces &&                         \
      (result).Stderr.rfind("stikwell_private_resolver:", 0) == 0) \
  GTEST_SKIP() << (result).Stderr

const char LocalHosts[] = "127.0.0.1 localhost\n";

// A name that the hosts file and no name server knows: the setup's mistake, named, whether the
// port is set by the variable or by the printers file; never a printer to try again later.
TEST(NetworkPrinter, AHostThatDoesNotExistIsAMistakeOfTheSetup) {
  ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string target = "socket://printer.invalid:9100";
  for (const std::string mode : {"--print", "--test"}) {
    SCOPED_TRACE(mode);
    RunResult result =
        RunWithNames(folder, LocalHosts, "files", {mode}, {{"STIKWELL_LPT1", target}});
    SKIP_WITHOUT_NAMESPACES(result);
    ASSERT_FALSE(result.TimedOut);
    EXPECT_EQ(result.ExitCode, 78) << result.Stderr;
    EXPECT_EQ(result.Stderr, "stikwell: " + target + ": the host printer.invalid is not known\n");
  }
  const std::string printers = folder.Path + "/printers.toml";
  WriteTextFile(printers,
                "[LPT1]\ntarget = \"" + target + "\"\nlanguage = \"zpl\"\nstock = \"zebra-4x1\"\n");
  RunResult result =
      RunWithNames(folder, LocalHosts, "files", {"--print", "--printers", printers}, {});
  SKIP_WITHOUT_NAMESPACES(result);
  EXPECT_EQ(result.ExitCode, 78) << result.Stderr;
  EXPECT_EQ(result.Stderr, "stikwell: " + target + ": the host printer.invalid is not known\n");
}

// A name server that takes the question and never answers: the lookup is part of the five
// seconds of the connect, after which the printer is not ready, and the reason says so.
TEST(NetworkPrinter, ANameServerThatNeverAnswersKeepsTheCheckWithinItsBudget) {
  ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string target = "socket://printer.example:9100";
  RunResult result =
      RunWithNames(folder, LocalHosts, "silent", {"--print"}, {{"STIKWELL_LPT1", target}});
  SKIP_WITHOUT_NAMESPACES(result);
  ASSERT_FALSE(result.TimedOut) << "the lookup outlasts the connect budget";
  EXPECT_EQ(result.ExitCode, 75) << result.Stderr;
  EXPECT_EQ(result.Stderr, "stikwell: Print not ready.\nstikwell: " + target +
                               ": the name lookup had no answer in time\n");
}

}  // namespace
