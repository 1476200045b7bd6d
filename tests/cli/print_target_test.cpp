// Where the real program prints without a screen: never into the form file or the list it is
// reading (refused with status 5 and the reason before a byte is written), and to standard
// output for the target "-"; --help names every kind of target.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/pty/e2e_support.h"
#include "support/pty/program_run.h"
#include "support/scratch_folder.h"

namespace {

// Runs the real program with a target that needs care: the file it is reading, or standard output.
// The refusal rows rebuild their files each time and read them back afterwards, so a target
// emptied on opening would show as lost text. The standard output rows compare every byte, while
// the help is only searched for fragments.
TEST(PrintTarget, ThePrinterIsNeverTheFormOrTheList) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string form = folder.Path + "/form.toml";
  const std::string list = folder.Path + "/list.txt";
  const std::string linked = folder.Path + "/another-name-of-list.txt";
  const std::string formText = "lines = [\"from the form\"]\n";
  const std::string listText = "ACME Ltd\nPO Box 12\n";
  struct Case {
    std::vector<std::string> Args;
    std::string Printer;
    std::string Reason;
    bool ListOnStdin = false;
  };
  const Case cases[] = {
      {{"--print", form}, form, "the printer is the form file"},
      {{"--test", form}, form, "the printer is the form file"},
      {{"--print", "--list", list, form}, list, "the printer is the list"},
      // The same file under another name is the same file.
      {{"--print", "--list", list}, linked, "the printer is the list"},
      {{"--print", "--list", "-"}, list, "the printer is the list", true},
  };
  for (const Case& c : cases) {
    WriteTextFile(form, formText);
    WriteTextFile(list, listText);
    unlink(linked.c_str());
    // A hard link has a path of its own and nothing to resolve, so comparing names cannot show
    // that it is the list. The old link goes first because link fails on an existing name, as it
    // would from the second row on.
    ASSERT_EQ(link(list.c_str(), linked.c_str()), 0);
    RunOptions options = PrintingTo(c.Printer, c.Args);
    // Here the arguments hold no path of the list, only the dash.
    if (c.ListOnStdin) options.StdinPath = list;
    RunResult result = RunToEnd(options);
    const std::string shown = c.Args[0] + " " + c.Args[1] + " to " + c.Printer;
    EXPECT_EQ(result.ExitCode, 5) << shown << "\n" << result.Stderr;
    EXPECT_NE(result.Stderr.find("Runtime error 005 at "), std::string::npos) << result.Stderr;
    EXPECT_NE(result.Stderr.find(c.Reason), std::string::npos) << shown << "\n" << result.Stderr;
    EXPECT_EQ(ReadFile(form), formText) << shown;
    EXPECT_EQ(ReadFile(list), listText) << shown;
  }
}

TEST(PrintTarget, DashIsStandardOutput) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string line(34, 'X');
  // Five lines of 34 X, the last closed by LF CR LF instead of CR LF: 5 * 34 + 4 * 2 + 3 = 181
  // bytes.
  const std::string testLabel =
      line + "\r\n" + line + "\r\n" + line + "\r\n" + line + "\r\n" + line + "\n\r\n";
  struct Case {
    std::vector<std::string> Args;
    std::string Printed;
  };
  const Case cases[] = {
      {{"--print", "--line1", "to stdout", "-n", "2"},
       ExpectedSheet({{"to stdout", "", "", "", ""}, 1, 1, 2})},
      {{"--test"}, testLabel},
  };
  for (const Case& c : cases) {
    RunOptions options = PrintingTo("-", c.Args);
    // A dash taken for a file name would be created here, where the access below looks for it.
    options.WorkingDirectory = folder.Path;
    RunResult result = RunToEnd(options);
    EXPECT_EQ(result.ExitCode, 0) << c.Args[0] << " " << result.Stderr;
    EXPECT_EQ(result.Stdout, c.Printed) << c.Args[0];
    EXPECT_NE(access((folder.Path + "/-").c_str(), F_OK), 0) << "a file named - was made";
  }
}

TEST(PrintTarget, HelpNamesEveryKindOfTarget) {
  RunResult result = RunWithArgs({"--help"});
  EXPECT_EQ(result.ExitCode, 0);
  // The quotes around the dash matter: a bare one would match any option's own dashes.
  for (const char* kind : {"'|command'", "cups:QUEUE", "ipp://", "socket://", "'-'"})
    EXPECT_NE(result.Stdout.find(kind), std::string::npos) << kind << "\n" << result.Stdout;
}

}  // namespace
