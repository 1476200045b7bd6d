// Print servers without a screen, on the real program: a server that stalls or breaks a job
// after Create-Job ends the run with the DOS number and the true reason, the default destination
// is the one lp would use, and a queue that is not there is a mistake of the setup (78), not a
// printer to try again later.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/cups_server.h"
#include "support/pty/e2e_support.h"
#include "support/pty/program_run.h"
#include "support/scratch_folder.h"
#include "support/stalled_ipp_server.h"

namespace {

// How much faster than real time the program's clock runs under the stalled server.
constexpr const char ClockRate[] = "10";

// The test label's job, and the sheet's.
constexpr const char* Modes[] = {"--test", "--print"};

// Where each mode's failure is reported.
std::string PlaceOf(const std::string& mode) {
  return mode == "--test" ? "PrintTestLabel" : "PrintLabels";
}

// Options for a run of mode printing to target, whose clock runs ClockRate times as fast.
RunOptions OnAFastClock(const std::string& target, const std::string& mode) {
  RunOptions options;
  options.Args = {mode};
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.Env = {
      {"STIKWELL_LPT1", target},
      {"LD_PRELOAD", STIKWELL_FAST_CLOCK},
      {"FAST_CLOCK_RATE", ClockRate},
      // The shim comes before the sanitizer's runtime in a sanitized build.
      {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"}};
  return options;
}

// The lines of a text, without their line ends.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = 0; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Expects standard error to be the report line and then "stikwell: TARGET: REASON" whose reason
// holds because and never a success.
void ExpectReportAndReason(const RunResult& result, int number, const std::string& place,
                           const std::string& target, const std::string& because) {
  char report[64];
  std::snprintf(report, sizeof report, "stikwell: Runtime error %03d at %s.", number,
                place.c_str());
  const std::vector<std::string> lines = LinesOf(result.Stderr);
  ASSERT_EQ(lines.size(), 2U) << result.Stderr;
  EXPECT_EQ(lines[0], report);
  const std::string prefix = "stikwell: " + target + ": ";
  EXPECT_EQ(lines[1].rfind(prefix, 0), 0U) << lines[1];
  EXPECT_NE(lines[1].find(because), std::string::npos) << lines[1];
  EXPECT_EQ(lines[1].find("Success"), std::string::npos) << lines[1];
  EXPECT_GT(lines[1].size(), prefix.size()) << "no reason given";
}

// A server that created the job and then went silent is given half a minute without progress
// (152: not ready); one that closed the connection or refused the document ends the run at once
// (160: write fault). Each time the reason follows the report.
TEST(PrintServer, JobThatStallsAfterCreateJobEndsWithTheNumberAndTheReason) {
  struct Case {
    Stall Mode;
    int Number;
    std::string Because;
  };
  const Case cases[] = {
      {Stall::Silent, 152, "did not answer for 30 seconds"},
      {Stall::Closes, 160, "closed the connection"},
      {Stall::Refuses, 160, StalledIppServer::RefusalMessage},
  };
  for (const Case& c : cases) {
    for (const std::string mode : Modes) {
      SCOPED_TRACE(c.Because + " " + mode);
      StalledIppServer server(c.Mode);
      ASSERT_FALSE(server.Uri.empty());
      const RunResult result = RunToEnd(OnAFastClock(server.Uri, mode), GuardMs);
      ASSERT_FALSE(result.TimedOut) << "the run hangs on the stalled server";
      EXPECT_EQ(result.ExitCode, c.Number) << result.Stderr;
      EXPECT_EQ(server.JobsCreated(), 1) << "the job should have been created first";
      ExpectReportAndReason(result, c.Number, PlaceOf(mode), server.Uri, c.Because);
    }
  }
}

// cupsd killed while it takes a large sheet: the run ends with the write fault and the system's
// words for the broken connection, never "Success".
TEST(PrintServer, ServerKilledDuringAJobGivesTheTrueReason) {
  CupsServer server;
  if (!server.Running()) GTEST_SKIP() << "no cupsd could be started: " << server.Problem;
  ASSERT_TRUE(server.AddQueue("large"));
  RunOptions options;
  options.Args = {"--print", "--columns", "9", "--amount", "99999"};
  options.Env = {{"STIKWELL_LPT1", "cups:large"}, {"CUPS_SERVER", server.Address()}};
  ProgramRun run(options);
  ASSERT_TRUE(WaitFor([&] { return server.BytesBeingReceived() > (1 << 20); }));
  server.Kill();
  const RunResult result = run.Finish(GuardMs);
  ASSERT_FALSE(result.TimedOut);
  EXPECT_EQ(result.ExitCode, 160) << result.Stderr;
  ExpectReportAndReason(result, 160, "PrintLabels", "cups:large", "closed the connection");
}

// A fixture with a private cupsd and a private home and configuration folder for the CUPS
// library, so that neither the machine's nor the user's lpoptions take part.
class PrintServerSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Server.Running()) GTEST_SKIP() << "no cupsd could be started: " << Server.Problem;
    ASSERT_FALSE(Home.Path.empty());
  }

  // Options for a run of mode printing to target through this server, with extra variables.
  RunOptions Printing(const std::string& target, const std::string& mode,
                      std::vector<std::pair<std::string, std::string>> extra = {}) const {
    RunOptions options;
    options.Args = {mode};
    options.Env = {{"STIKWELL_LPT1", target},
                   {"CUPS_SERVER", Server.Address()},
                   {"HOME", Home.Path},
                   {"CUPS_SERVERROOT", Home.Path}};
    options.Env.insert(options.Env.end(), extra.begin(), extra.end());
    return options;
  }

  CupsServer Server;
  const ScratchFolder Home;
};

// "cups:" is the destination that lp prints to: LPDEST, then the user's lpoptions default
// (lpoptions -d), then the server's own.
TEST_F(PrintServerSetupTest, DefaultDestinationIsTheOneLpUses) {
  for (const char* queue : {"server-default", "chosen", "from-lpdest"}) {
    ASSERT_TRUE(Server.AddQueue(queue));
  }
  ASSERT_TRUE(Server.Run("lpadmin -d server-default"));
  const ScratchFolder elsewhere;
  std::string output;
  ASSERT_TRUE(Server.Run(
      "HOME=" + Home.Path + " CUPS_SERVERROOT=" + Home.Path + " lpoptions -d chosen", &output))
      << output;
  struct Case {
    std::vector<std::pair<std::string, std::string>> Extra;
    std::string Queue;
  };
  const Case cases[] = {
      {{}, "chosen"},
      {{{"LPDEST", "from-lpdest"}}, "from-lpdest"},
      {{{"HOME", elsewhere.Path}, {"CUPS_SERVERROOT", elsewhere.Path}}, "server-default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Queue);
    const size_t before = Server.Printed(c.Queue).size();
    const RunResult result = RunToEnd(Printing("cups:", "--test", c.Extra), GuardMs);
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_EQ(result.Stderr, "");
    EXPECT_TRUE(WaitFor([&] { return Server.Printed(c.Queue).size() > before; }))
        << "the test label went elsewhere";
  }
}

// A queue that the server does not have, on the local server or at an address, and "cups:" with
// no default anywhere: status 78 and what is wrong, for the labels and the test label alike.
TEST_F(PrintServerSetupTest, MissingQueueOrNoDefaultIsAConfigurationError) {
  ASSERT_TRUE(Server.AddQueue("present"));
  struct Case {
    std::string Target;
    std::string Text;
  };
  const Case cases[] = {
      {"cups:nosuch", "no such queue"},
      {"ipp://" + Server.Address() + "/printers/nosuch", "no such queue"},
      {"cups:", "no default destination"},
  };
  for (const Case& c : cases) {
    for (const std::string mode : Modes) {
      SCOPED_TRACE(c.Target + " " + mode);
      const RunResult result = RunToEnd(Printing(c.Target, mode), GuardMs);
      EXPECT_EQ(result.ExitCode, 78);
      EXPECT_EQ(result.Stderr, "stikwell: " + c.Target + ": " + c.Text + "\n");
    }
  }
  EXPECT_EQ(Server.JobsListed("present", "all"), "");
}

}  // namespace
