// --print and --test on the real program without a terminal: the same bytes the form prints for
// the same values, the statuses of the printer checks and of failed printer operations, and
// ending signals, all with no controlling terminal and standard output a pipe.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/pty/e2e_support.h"
#include "support/pty/program_run.h"
#include "support/scratch_folder.h"
#include "support/sheet_model.h"

namespace {

TEST(PrintRun, LabelsAreTheFormsSheetByteForByte) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string form = folder.Path + "/form.toml";
  WriteTextFile(
      form,
      "lines = [\"ACME Ltd\", \"  PO Box 12\", \"Queenstown 9300  \", \"\\\"q\\\" \\\\\"]\n"
      "columns = 3\nstart = 2\namount = 4\n");
  struct Case {
    std::vector<std::string> Args;
    Job Expected;
    bool TestLabel = false;
  };
  const std::string full(34, '#');
  const Case cases[] = {
      {{"--print"}, {{"", "", "", "", ""}, 1, 1, 1}},
      {{"--print", form},
       {{"ACME Ltd", "  PO Box 12", "Queenstown 9300  ", "\"q\" \\", ""}, 3, 2, 4}},
      {{"-p", "--line3", "ORDER 4711", "-n", "2", form},
       {{"ACME Ltd", "  PO Box 12", "ORDER 4711", "\"q\" \\", ""}, 3, 2, 2}},
      {{"-pc9", "--line1=" + full, "--line5", full}, {{full, "", "", "", full}, 9, 1, 1}},
      {{"--print", "--start", "9", "--line2", "x"}, {{"", "x", "", "", ""}, 1, 9, 1}},
      {{form, "--test"}, {}, true},
      {{"-t", "-c", "5", "--line1", "ignored"}, {}, true},
  };
  for (const Case& c : cases) {
    const std::string output = folder.Path + "/labels.prn";
    unlink(output.c_str());
    RunResult result = RunToEnd(PrintingTo(output, c.Args));
    EXPECT_EQ(result.ExitCode, 0) << c.Args[0] << " " << result.Stderr;
    EXPECT_EQ(result.Stdout, "");
    EXPECT_EQ(result.Stderr, "");
    std::string expected = ExpectedSheet(c.Expected);
    if (c.TestLabel) {
      // One block of X at the left edge, whatever the form holds.
      expected = ModelTestLabel();
    }
    EXPECT_EQ(ReadFile(output), expected) << c.Args[0];
  }
}

// A form line holding a field reference printed without a list would print the reference on
// every label: refused with the way out, before the printer or the preview is touched, from the
// form file or an option. Doubled braces are not a reference and print single; a single brace
// that opens no reference prints as it stands; the test label prints no line of the form.
TEST(PrintRun, AFieldReferenceWithoutAListIsRefused) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string form = folder.Path + "/form.toml";
  const std::string output = folder.Path + "/labels.prn";
  WriteTextFile(form, "lines = [\"Dear\", \"{First Name} {Last}\"]\n");
  const std::string refusal =
      "stikwell: message line 2 '{First Name} {Last}' holds a field reference, which only a list "
      "fills: print with --list FILE, or write {{ and }} for braces printed as they are\nTry "
      "'stikwell --help'.\n";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--print", form}, {"--preview", folder.Path + "/p.png", form}}) {
    RunResult result = RunToEnd(PrintingTo(output, args));
    EXPECT_EQ(result.ExitCode, 64) << args[0];
    EXPECT_EQ(result.Stderr, refusal) << args[0];
    EXPECT_NE(access(output.c_str(), F_OK), 0) << args[0];
    EXPECT_NE(access((folder.Path + "/p.png").c_str(), F_OK), 0) << args[0];
  }
  RunResult result = RunToEnd(PrintingTo(output, {"--print", "--line1", "Unit {3}"}));
  EXPECT_EQ(result.ExitCode, 64);

  result = RunToEnd(PrintingTo(output, {"--test", form}));
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  unlink(output.c_str());
  result = RunToEnd(PrintingTo(
      output, {"--print", "--line1", "{{First Name}}", "--line2", "a { b }}", "--line3", "c {"}));
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  EXPECT_EQ(ReadFile(output),
            ExpectedSheet({{"{First Name}", "a { b }}", "c {", "", ""}, 1, 1, 1}));
}

TEST(PrintRun, RunsWithStandardInputClosedOrNullAndNoTerminal) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  for (bool closed : {false, true}) {
    const std::string output = folder.Path + "/labels.prn";
    unlink(output.c_str());
    RunOptions options = PrintingTo(output, {"--print", "--line1", "no tty"});
    options.StdinClosed = closed;
    RunResult result = RunToEnd(options);
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    EXPECT_EQ(ReadFile(output), ExpectedSheet({{"no tty", "", "", "", ""}, 1, 1, 1}));
    // The form itself needs a terminal and says so.
    RunOptions form;
    form.Args = {"--line1", "x"};
    form.StdinClosed = closed;
    RunResult refused = RunToEnd(form);
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_EQ(refused.Stderr, "stikwell: this program needs a terminal\n");
  }
}

TEST(PrintRun, PrinterFailuresGiveTheirStatusAndTheirMessageOnStandardError) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  struct stat lp0 {};
  const bool hasParallelPrinter = stat("/dev/lp0", &lp0) == 0;
  const std::string fifo = folder.Path + "/noreader";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string Target;  // LPT1's target
    std::string Mode;
    int Status;
    std::string Message;
  };
  const Case cases[] = {
      {"", "--print", 69, "There are NO printer(s) installed!"},
      {"", "--test", 69, "There are NO printer(s) installed!"},
      {"/dev/full", "--print", 159, "Runtime error 159 at PrintLabels."},
      {"/dev/full", "--test", 159, "Runtime error 159 at PrintTestLabel."},
      {folder.Path + "/gone/labels.prn", "--print", 3, "Runtime error 003 at PrintLabels."},
      {fifo, "--print", 152, "Runtime error 152 at PrintLabels."},
      {"|exit 3", "--test", 160, "Runtime error 160 at PrintTestLabel."},
      {"/dev/lp9", "--print", 2, "Runtime error 002 at PrintLabels."},
  };
  for (const Case& c : cases) {
    if (c.Target.empty() && hasParallelPrinter) continue;
    RunResult result = RunToEnd(PrintingTo(c.Target, {c.Mode}));
    EXPECT_EQ(result.ExitCode, c.Status) << c.Target << " " << c.Mode;
    // A failed printer operation's reason follows on a line of its own (failure_reason_test).
    EXPECT_EQ(result.Stderr.substr(0, result.Stderr.find('\n') + 1),
              "stikwell: " + c.Message + "\n")
        << c.Target;
    EXPECT_EQ(result.Stdout, "") << c.Target;
  }
}

// True once the FIFO read through reader holds at least a full pipe less a page: the writer is
// then blocked or about to be.
bool PipeNearlyFull(int reader) {
  int queued = 0;
  return ioctl(reader, FIONREAD, &queued) == 0 && queued >= 65536 - 4096;
}

TEST(PrintRun, EndingSignalsEndWith128PlusTheSignal) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string fifo = folder.Path + "/printer";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ProgramRun run(PrintingTo(fifo, {"--print", "--amount", "99999", "--line1", "slow"}));
    // Waits for the condition; the short pause only keeps the loop from spinning.
    for (int i = 0; i < GuardMs && !PipeNearlyFull(reader); ++i) usleep(1000);
    ASSERT_TRUE(PipeNearlyFull(reader));
    kill(run.Pid(), signal);
    RunResult result = run.Finish();
    EXPECT_EQ(result.Signal, 0) << signal;
    EXPECT_EQ(result.ExitCode, 128 + signal);
    close(reader);
  }
}

// The printer's reader goes away mid-job: without a screen too, the broken pipe is a write fault
// with its report, not a death by SIGPIPE.
TEST(PrintRun, ReaderGoneMidJobIsAWriteFault) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string fifo = folder.Path + "/printer";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ProgramRun run(PrintingTo(fifo, {"--print", "--amount", "99999"}));
  for (int i = 0; i < GuardMs && !PipeNearlyFull(reader); ++i) usleep(1000);
  ASSERT_TRUE(PipeNearlyFull(reader));
  close(reader);
  RunResult result = run.Finish();
  EXPECT_EQ(result.Signal, 0);
  EXPECT_EQ(result.ExitCode, 160);
  EXPECT_EQ(result.Stderr,
            "stikwell: Runtime error 160 at PrintLabels.\nstikwell: " + fifo + ": Broken pipe\n");
}

// A cron job may start with signals blocked and a file size limit: the signals still end the run,
// and a limit reached is a write error of the file, not a death by SIGXFSZ.
TEST(PrintRun, InheritedSignalMaskAndFileSizeLimit) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string file = folder.Path + "/labels.prn";
  RunOptions limited = PrintingTo(file, {"--print", "--amount", "99999"});
  limited.FileSizeLimit = 4096;
  RunResult full = RunToEnd(limited);
  EXPECT_EQ(full.Signal, 0);
  EXPECT_EQ(full.ExitCode, 101);
  EXPECT_EQ(full.Stderr, "stikwell: Runtime error 101 at PrintLabels.\nstikwell: " + file +
                             ": File too large\n");

  const std::string fifo = folder.Path + "/printer";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  RunOptions blocked = PrintingTo(fifo, {"--print", "--amount", "99999"});
  blocked.BlockedSignals = {SIGINT, SIGTERM, SIGHUP};
  ProgramRun run(blocked);
  for (int i = 0; i < GuardMs && !PipeNearlyFull(reader); ++i) usleep(1000);
  ASSERT_TRUE(PipeNearlyFull(reader));
  kill(run.Pid(), SIGTERM);
  // A blocked SIGTERM would leave the program waiting on the FIFO: wait for the end, not forever.
  siginfo_t ended{};
  for (int i = 0; i < GuardMs; ++i) {
    ended.si_pid = 0;
    if (waitid(P_PID, static_cast<id_t>(run.Pid()), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        ended.si_pid != 0)
      break;
    usleep(1000);
  }
  if (ended.si_pid == 0) kill(run.Pid(), SIGKILL);
  RunResult result = run.Finish();
  EXPECT_EQ(result.ExitCode, 128 + SIGTERM);
  close(reader);
}

// A signal the parent set to be ignored (nohup, a background job of a script) is the caller's
// choice: it does not end the run, which prints the whole sheet.
TEST(PrintRun, SignalsIgnoredAtStartStayIgnored) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string fifo = folder.Path + "/printer";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string sheet = ExpectedSheet({{"kept", "", "", "", ""}, 1, 1, 2000});
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    RunOptions options = PrintingTo(fifo, {"--print", "--amount", "2000", "--line1", "kept"});
    options.IgnoredSignals = {signal};
    ProgramRun run(options);
    for (int i = 0; i < GuardMs && !PipeNearlyFull(reader); ++i) usleep(1000);
    ASSERT_TRUE(PipeNearlyFull(reader));
    kill(run.Pid(), signal);
    fcntl(reader, F_SETFL, 0);
    std::string printed;
    char chunk[65536];
    ssize_t count = 0;
    while ((count = read(reader, chunk, sizeof chunk)) > 0)
      printed.append(chunk, static_cast<size_t>(count));
    RunResult result = run.Finish();
    EXPECT_EQ(result.Signal, 0) << signal;
    EXPECT_EQ(result.ExitCode, 0) << signal << " " << result.Stderr;
    EXPECT_EQ(printed, sheet) << signal;
    close(reader);
  }
}

}  // namespace
