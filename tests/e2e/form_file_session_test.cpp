// The form on a pseudo-terminal kept in a form file: it starts from the file's values, saves
// every accepted change at once (a kill -9 right after loses nothing), and a save that fails is
// told on the status line while the form goes on.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/form_text.h"
#include "support/pty/e2e_support.h"
#include "support/pty/program_run.h"
#include "support/pty/pty_session.h"

namespace {

const std::string Enter = "\r";

class FormFileSession : public ScratchFolderTest {};

// Options that run the form with args.
PtyOptions WithArgs(std::vector<std::string> args, const std::string& directory = "") {
  PtyOptions options;
  options.Args = std::move(args);
  options.WorkingDirectory = directory;
  return options;
}

TEST_F(FormFileSession, AcceptedChangesSurviveKillNineAndStartTheNextRun) {
  const std::string form = Folder + "/form.toml";
  struct Step {
    std::string Keys;
    std::string Shown;  // on the screen once the change is accepted, and so saved
    std::string Saved;  // the file then
  };
  const Step steps[] = {
      {"1 Hello \"you\" \\" + Enter, "[ Hello \"you\" \\",
       FormText("\" Hello \\\"you\\\" \\\\\", \"\", \"\", \"\", \"\"", 1, 1, 1, "LPT1")},
      {"63" + Enter, "Number of columns: [3]",
       FormText("\" Hello \\\"you\\\" \\\\\", \"\", \"\", \"\", \"\"", 3, 1, 1, "LPT1")},
      {"9lpt3" + Enter, "Assign printer to: [LPT3]",
       FormText("\" Hello \\\"you\\\" \\\\\", \"\", \"\", \"\", \"\"", 3, 1, 1, "LPT3")},
      {"5trailing   " + Enter, "[trailing   ",
       FormText("\" Hello \\\"you\\\" \\\\\", \"\", \"\", \"\", \"trailing   \"", 3, 1, 1, "LPT3")},
      // A paste into line 2: each line its line break ends is kept at once, while the last one
      // is still being edited.
      {"2\x1b[200~PO Box 12\rQueenstown\rNZ\x1b[201~", "[NZ",
       FormText("\" Hello \\\"you\\\" \\\\\", \"PO Box 12\", \"Queenstown\", \"\", \"trailing   \"",
                3, 1, 1, "LPT3")},
  };
  for (const Step& step : steps) {
    PtySession session(WithArgs({form}));
    ASSERT_TRUE(session.WaitForText("Quit and exit to DOS", GuardMs));
    session.Send(step.Keys);
    ASSERT_TRUE(session.WaitForText(step.Shown, GuardMs)) << session.Screen();
    session.Signal(SIGKILL);
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(ReadFile(form), step.Saved) << step.Keys;
  }
}

TEST_F(FormFileSession, FailedSaveIsToldOnTheStatusLineAndTheFormGoesOn) {
  const std::string sub = Folder + "/sub";
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  WriteTextFile(sub + "/form.toml", "lines = [\"from file\"]\namount = 7\n");
  // Field options are the values shown at start, over the file's, and are never saved.
  PtySession session(WithArgs({"--line2", "from option", "sub/form.toml"}, Folder));
  ASSERT_TRUE(session.WaitForText("[from file", GuardMs));
  ASSERT_TRUE(session.WaitForText("[from option", GuardMs));
  ASSERT_TRUE(session.WaitForText("Amount to print:   [7    ]", GuardMs));
  ASSERT_EQ(unlink((sub + "/form.toml").c_str()), 0);
  ASSERT_EQ(rmdir(sub.c_str()), 0);
  session.Send("3lost" + Enter);
  ASSERT_TRUE(session.WaitForText("Cannot save sub/form.toml: No such file or directory", GuardMs))
      << session.Screen();
  // The next change tries again, and once it works the message goes.
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  session.Send("4kept" + Enter);
  ASSERT_TRUE(WaitUntil(session, [&] {
    return session.Screen().find("Cannot save") == std::string::npos &&
           session.Screen().find("[kept") != std::string::npos;
  }));
  const std::string saved =
      FormText("\"from file\", \"\", \"lost\", \"kept\", \"\"", 1, 1, 7, "LPT1");
  EXPECT_EQ(ReadFile(sub + "/form.toml"), saved);
  // An entry left with the same value, and quitting, leave the file as it is.
  session.Send("4" + Enter + "Q");
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  EXPECT_EQ(session.ExitCode(), 0);
  EXPECT_EQ(ReadFile(sub + "/form.toml"), saved);
  ExpectTerminalRestored(session);
}

}  // namespace
