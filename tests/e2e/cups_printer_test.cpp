// CUPS queues and IPP printers as printer ports, through the real program on a pseudo-terminal
// and a real cupsd of the tests' own (support/cups_server.h).

#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "support/cups_server.h"
#include "support/pty/e2e_support.h"
#include "support/pty/program_run.h"
#include "support/pty/pty_session.h"
#include "support/sheet_model.h"
#include "support/silent_server.h"

namespace {

// A port of 127.0.0.1 where nothing listens.
constexpr const char DeadServer[] = "127.0.0.1:1";

// The user the jobs are for.
std::string UserName() {
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr ? entry->pw_name : "";
}

class CupsPrinterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Server = std::make_unique<CupsServer>(); }
  static void TearDownTestSuite() { Server.reset(); }

  void SetUp() override {
    if (!Server->Running()) GTEST_SKIP() << "no cupsd could be started: " << Server->Problem;
  }

  // Options whose LPT1 is target, with the library's server this test's cupsd.
  static PtyOptions WithTarget(const std::string& target) {
    PtyOptions options;
    options.Env = {{"STIKWELL_LPT1", target}, {"CUPS_SERVER", Server->Address()}};
    return options;
  }

  // Starts the program on options and waits for the form.
  static void WaitForForm(PtySession& session) {
    ASSERT_TRUE(session.WaitForText("Quit and exit to DOS", GuardMs));
  }

  // Waits until queue has printed count jobs.
  static bool WaitForPrinted(PtySession& session, const std::string& queue, size_t count) {
    return WaitUntil(session, [&] { return Server->Printed(queue).size() >= count; });
  }

  static std::unique_ptr<CupsServer> Server;
};

std::unique_ptr<CupsServer> CupsPrinterTest::Server;

TEST_F(CupsPrinterTest, TestLabelAndSheetArriveByteExactAsJobsOfTheUser) {
  ASSERT_TRUE(Server->AddQueue("labels"));
  PtySession session(WithTarget("cups:labels"));
  WaitForForm(session);
  session.Send("t");
  ASSERT_TRUE(WaitForPrinted(session, "labels", 1));
  const Job job = {{"Stikwell Test Co.", "12 Harbour Road", "", "", ""}, 3, 2, 4};
  session.Send("1Stikwell Test Co.\r212 Harbour Road\r63\r72\r84\r");
  ASSERT_TRUE(session.WaitForText("Amount to print:   [4    ]", GuardMs));
  session.Send("p");
  ASSERT_TRUE(WaitForPrinted(session, "labels", 2));
  EXPECT_EQ(session.Row(22).find("Print not ready."), std::string::npos);
  session.Send("q");
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  EXPECT_EQ(session.ExitCode(), 0);

  const auto printed = Server->Printed("labels");
  ASSERT_EQ(printed.size(), 2U);
  EXPECT_TRUE(printed[0].Bytes == ModelTestLabel());
  EXPECT_EQ(printed[0].Title, "Stikwell test label");
  EXPECT_TRUE(printed[1].Bytes == ExpectedSheet(job)) << "the sheet differs";
  EXPECT_EQ(printed[1].Title, "Stikwell labels");
  EXPECT_EQ(printed[0].User, UserName());
}

TEST_F(CupsPrinterTest, DefaultDestinationAndARemoteServerByItsAddressPlainOrEncrypted) {
  ASSERT_TRUE(Server->AddQueue("usual"));
  ASSERT_TRUE(Server->Run("lpadmin -d usual"));
  ASSERT_TRUE(Server->AddQueue("remote"));
  struct Case {
    std::string Target;
    std::string Server;  // CUPS_SERVER: the remote one is reached without it
    std::string Queue;
  };
  const Case cases[] = {
      {"cups:", Server->Address(), "usual"},
      {"ipp://" + Server->Address() + "/printers/remote", DeadServer, "remote"},
      {"ipps://" + Server->Address() + "/printers/remote", DeadServer, "remote"},
  };
  // The library keeps the certificates it has seen under HOME.
  const ScratchFolder home;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Target);
    PtyOptions options;
    options.Env = {{"STIKWELL_LPT1", c.Target}, {"CUPS_SERVER", c.Server}, {"HOME", home.Path}};
    PtySession session(options);
    WaitForForm(session);
    const size_t printed = Server->Printed(c.Queue).size() + 1;
    session.Send("t");
    ASSERT_TRUE(WaitForPrinted(session, c.Queue, printed)) << session.Screen();
    session.Send("q");
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(session.ExitCode(), 0);
    const auto jobs = Server->Printed(c.Queue);
    ASSERT_EQ(jobs.size(), printed);
    EXPECT_TRUE(jobs.back().Bytes == ModelTestLabel());
  }
}

TEST_F(CupsPrinterTest, PausedRejectingMissingOrUnreachableQueueIsNotReadyAndGetsNoJob) {
  ASSERT_TRUE(Server->AddQueue("paused"));
  ASSERT_TRUE(Server->Run("cupsdisable paused"));
  ASSERT_TRUE(Server->AddQueue("rejecting"));
  ASSERT_TRUE(Server->Run("cupsreject rejecting"));
  // A server that takes the connection and never answers.
  const SilentServer silent;
  ASSERT_FALSE(silent.Address.empty());

  const std::string cases[] = {
      "cups:paused",
      "cups:rejecting",
      "cups:nosuchqueue",
      std::string("ipp://") + DeadServer + "/printers/paused",
      "ipp://" + silent.Address + "/printers/paused",
  };
  for (const std::string& target : cases) {
    SCOPED_TRACE(target);
    PtySession session(WithTarget(target));
    WaitForForm(session);
    for (const char* key : {"t", "p"}) {
      session.Send(key);
      ASSERT_TRUE(session.WaitForText("Print not ready.", GuardMs));
      session.Send("81\r");  // entering a number clears the status line
      ASSERT_TRUE(WaitUntil(
          session, [&] { return session.Row(22).find("Print not ready.") == std::string::npos; }));
    }
    session.Send("q");
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(session.ExitCode(), 0);
  }
  for (const char* queue : {"paused", "rejecting"}) {
    EXPECT_EQ(Server->JobsListed(queue, "all"), "") << queue << " got a job";
  }
}

TEST_F(CupsPrinterTest, PrinterWithoutPaperGivesThePaperMessagesAndGetsNoJob) {
  ASSERT_TRUE(Server->AddQueue("nopaper"));
  Server->SetMediaEmpty("nopaper", true);
  // A job of its own lets the backend tell cupsd that the paper is out.
  ASSERT_TRUE(Server->Run("echo probe | lp -d nopaper"));
  PtySession session(WithTarget("cups:nopaper"));
  WaitForForm(session);
  std::string state;
  ASSERT_TRUE(WaitUntil(session, [&] {
    Server->Run("lpstat -l -p nopaper", &state);
    return state.find("media-empty-error") != std::string::npos;
  })) << state;
  const std::string before = Server->JobsListed("nopaper", "all");
  session.Send("t");
  ASSERT_TRUE(session.WaitForText("Printer is out of labels.", GuardMs));
  session.Send("p");
  ASSERT_TRUE(session.WaitForText("Printer is out of labels or papers.", GuardMs));
  session.Send("q");
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  EXPECT_EQ(Server->JobsListed("nopaper", "all"), before);
  EXPECT_TRUE(Server->Printed("nopaper").empty());
}

// Without a screen the same checks answer with their statuses: 0 and the job, 75 for a queue
// that is not ready or out of paper, with the form's own texts on standard error, each followed by
// which queue and why.
TEST_F(CupsPrinterTest, WithoutAScreenTheChecksGiveTheirStatuses) {
  ASSERT_TRUE(Server->AddQueue("script"));
  ASSERT_TRUE(Server->AddQueue("script-paused"));
  ASSERT_TRUE(Server->Run("cupsdisable script-paused"));
  ASSERT_TRUE(Server->AddQueue("script-nopaper"));
  Server->SetMediaEmpty("script-nopaper", true);
  ASSERT_TRUE(Server->Run("echo probe | lp -d script-nopaper"));
  ASSERT_TRUE(WaitFor([] {
    std::string state;
    Server->Run("lpstat -l -p script-nopaper", &state);
    return state.find("media-empty-error") != std::string::npos;
  }));
  const size_t probes = Server->Printed("script-nopaper").size();

  struct Case {
    std::string Queue;
    std::string Mode;
    int Status;
    std::string Stderr;
  };
  const Case cases[] = {
      {"script", "--test", 0, ""},
      {"script", "--print", 0, ""},
      {"script-paused", "--print", 75,
       "stikwell: Print not ready.\nstikwell: cups:script-paused: the queue is stopped: Paused\n"},
      {"script-nopaper", "--test", 75,
       "stikwell: Printer is out of labels.\n"
       "stikwell: cups:script-nopaper: the printer reports media-empty-error\n"},
      {"script-nopaper", "--print", 75,
       "stikwell: Printer is out of labels or papers.\n"
       "stikwell: cups:script-nopaper: the printer reports media-empty-error\n"},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.Args = {c.Mode, "--line1", "Order 4711", "--columns", "2"};
    options.Env = {{"STIKWELL_LPT1", "cups:" + c.Queue}, {"CUPS_SERVER", Server->Address()}};
    RunResult result = RunToEnd(options);
    EXPECT_EQ(result.ExitCode, c.Status) << c.Queue << " " << c.Mode << ": " << result.Stderr;
    EXPECT_EQ(result.Stderr, c.Stderr) << c.Queue << " " << c.Mode;
  }
  ASSERT_TRUE(WaitFor([] { return Server->Printed("script").size() >= 2; }));
  const auto printed = Server->Printed("script");
  EXPECT_TRUE(printed[0].Bytes == ModelTestLabel());
  EXPECT_TRUE(printed[1].Bytes == ExpectedSheet({{"Order 4711", "", "", "", ""}, 2, 1, 1}));
  EXPECT_EQ(Server->JobsListed("script-paused", "all"), "");
  EXPECT_EQ(Server->Printed("script-nopaper").size(), probes);
}

TEST_F(CupsPrinterTest, RefusedJobEndsWithTheReportAndTheServersReasonBelowIt) {
  ASSERT_TRUE(Server->AddQueue("denied"));
  // The queue is ready, but no user may print to it: the check passes and the job is refused.
  ASSERT_TRUE(Server->Run("lpadmin -p denied -u allow:stikwell-no-such-user"));
  PtySession session(WithTarget("cups:denied"));
  WaitForForm(session);
  session.Send("t");
  ASSERT_TRUE(session.WaitForExit(GuardMs)) << session.Screen();
  EXPECT_EQ(session.ExitCode(), 160);
  EXPECT_EQ(session.CapturedStdout(), "Runtime error 160 at PrintTestLabel.\n");
  // The report went to the captured standard output; the reason to the terminal, below where
  // the report stands on a terminal that shows both.
  EXPECT_EQ(session.Row(24).rfind("stikwell: cups:denied: Not allowed to print.", 0), 0U)
      << session.Screen();
  ExpectTerminalRestored(session);
  EXPECT_EQ(Server->JobsListed("denied", "all"), "");
}

TEST_F(CupsPrinterTest, CtrlCOrASignalDuringALargeJobCancelsIt) {
  struct Case {
    std::string Queue;
    int Signal;  // 0: Ctrl-C typed
    int ExitCode;
  };
  const Case cases[] = {{"large", 0, 255}, {"terminated", SIGTERM, 128 + SIGTERM}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Queue);
    ASSERT_TRUE(Server->AddQueue(c.Queue));
    PtySession session(WithTarget("cups:" + c.Queue));
    WaitForForm(session);
    session.Send("69\r899999\r");
    ASSERT_TRUE(session.WaitForText("Amount to print:   [99999]", GuardMs));
    session.Send("p");
    // Once the first megabyte of the 163 MB sheet has arrived, the server stops taking it, so
    // the program waits on it, and the ending ends the wait.
    ASSERT_TRUE(WaitUntil(session, [] { return Server->BytesBeingReceived() > (1 << 20); }));
    Server->Pause();
    if (c.Signal == 0) {
      session.Send("\x03");
    } else {
      session.Signal(c.Signal);
    }
    bool ended = session.WaitForExit(GuardMs);
    Server->Resume();
    ASSERT_TRUE(ended) << session.Screen();
    EXPECT_EQ(session.ExitCode(), c.ExitCode);
    ExpectTerminalRestored(session);
    // The guard process cancels the job once the program has gone.
    ASSERT_TRUE(WaitFor([&] {
      return Server->JobsListed(c.Queue, "completed").find(c.Queue + "-") != std::string::npos;
    })) << "the job should be listed as ended";
    EXPECT_EQ(Server->JobsListed(c.Queue, "not-completed"), "");
    EXPECT_TRUE(Server->Printed(c.Queue).empty()) << "nothing of the sheet is printed";
  }
}

}  // namespace
