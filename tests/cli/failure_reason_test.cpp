// Without a screen a failed printer operation says why: the report line, then the target as the
// user named it and the system's words for what went wrong, for the form's labels, the test
// label and a list alike.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/pty/e2e_support.h"
#include "support/pty/program_run.h"
#include "support/scratch_folder.h"

namespace {

TEST(FailureReason, ReportLineIsFollowedByTheTargetAndTheReason) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string fifo = folder.Path + "/noreader";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string list = folder.Path + "/addresses.txt";
  WriteTextFile(list, "ACME Ltd\nPO Box 12\n");
  struct Case {
    std::string Target;
    std::vector<std::string> Args;
    std::string Report;
    std::string Reason;
  };
  const Case cases[] = {
      {folder.Path + "/gone/labels.prn",
       {"--print"},
       "Runtime error 003 at PrintLabels.",
       "No such file or directory"},
      {"/dev/full", {"--test"}, "Runtime error 159 at PrintTestLabel.", "No space left on device"},
      {"/dev/full",
       {"--print", "--list", list},
       "Runtime error 159 at PrintLabels.",
       "No space left on device"},
      {fifo, {"--print"}, "Runtime error 152 at PrintLabels.", "No such device or address"},
      {"/dev/lp9", {"--print"}, "Runtime error 002 at PrintLabels.", "No such file or directory"},
      // The command takes the label whole: its status, not a broken pipe, fails the job.
      {"|cat >/dev/null; exit 3",
       {"--test"},
       "Runtime error 160 at PrintTestLabel.",
       "the command exited with status 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Target);
    const RunResult result = RunToEnd(PrintingTo(c.Target, c.Args), GuardMs);
    EXPECT_EQ(result.Stderr,
              "stikwell: " + c.Report + "\nstikwell: " + c.Target + ": " + c.Reason + "\n");
    EXPECT_EQ(result.Stdout, "");
  }
}

}  // namespace
