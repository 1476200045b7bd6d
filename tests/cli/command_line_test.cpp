// The command line of the real program: usage errors with their one line and status 64, --help
// and --version, and field options that break the form's rules.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pty/program_run.h"
#include "support/scratch_folder.h"

namespace {

const std::string TryHelp = "Try 'stikwell --help'.\n";

TEST(CommandLine, UsageErrorsNameTheOptionAndEndWithStatus64) {
  struct Case {
    std::vector<std::string> Args;
    std::string Message;  // the first line on standard error, without "stikwell: "
  };
  const std::string tooLong(35, 'x');
  const Case cases[] = {
      {{"--bogus"}, "unknown or ambiguous option '--bogus'"},
      {{"--line"}, "unknown or ambiguous option '--line'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-pz"}, "unknown option '-z'"},
      {{"--columns"}, "option '--columns' needs a value"},
      {{"-n"}, "option '--amount' needs a value"},
      {{"--print=yes"}, "option '--print' takes no value"},
      {{"--columns", "x"}, "--columns 'x': must be a number from 1 to 9"},
      {{"--columns=10"}, "--columns '10': must be a number from 1 to 9"},
      {{"-c", "0"}, "--columns '0': must be a number from 1 to 9"},
      {{"--start", " 3"}, "--start ' 3': must be a number from 1 to 9"},
      {{"--amount", "0"}, "--amount '0': must be a number from 1 to 99999"},
      {{"--amount=100000"}, "--amount '100000': must be a number from 1 to 99999"},
      {{"--amount", "99999999999"}, "--amount '99999999999': must be a number from 1 to 99999"},
      {{"--port", "LPT4"}, "--port 'LPT4': must be LPT1, LPT2 or LPT3"},
      {{"--port", "lpt22"}, "--port 'lpt22': must be LPT1, LPT2 or LPT3"},
      {{"--line1", tooLong}, "--line1 '" + tooLong + "': is longer than 34 characters"},
      {{"--line5=caf\xC3\xA9"},
       "--line5 'caf\xC3\xA9': holds a character that is not printable ASCII"},
      {{"--line2", "tab\there"},
       "--line2 'tab\\x09here': holds a character that is not printable ASCII"},
      {{"-c", "5", "-s", "6"}, "--columns 5 and --start 6: columns + start must be at most 10"},
      {{"--print", "--test"}, "--print and --test cannot be used together"},
      {{"a.toml", "b.toml"}, "one FORM only; extra argument 'b.toml'"},
      {{"--job-size", "0"}, "--job-size '0': must be a number from 1 to 999999999"},
      {{"--job-size", "10"}, "--job-size needs --print"},
      {{"--test", "--journal", "j"}, "--journal needs --print"},
      {{"--print", "--list", "-", "--journal", "j"},
       "--journal needs a list file: standard input cannot be read again to resume"},
      {{"--resume", "j", "--print"},
       "--resume takes no other options: the journal holds the run's own"},
  };
  for (const Case& c : cases) {
    RunResult result = RunWithArgs(c.Args);
    std::string shown = c.Args[0] + (c.Args.size() > 1 ? " " + c.Args[1] : "");
    EXPECT_EQ(result.ExitCode, 64) << shown;
    EXPECT_EQ(result.Stderr, "stikwell: " + c.Message + "\n" + TryHelp) << shown;
    EXPECT_EQ(result.Stdout, "") << shown;
  }
}

TEST(CommandLine, ColumnsAndStartAreJudgedTogetherWithTheFormFile) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string form = folder.Path + "/form.toml";
  WriteTextFile(form, "columns = 2\nstart = 7\n");
  struct Case {
    std::vector<std::string> Args;
    std::string Message;
  };
  const Case cases[] = {
      {{"--columns", "4", form}, "--columns 4 with start 7: columns + start must be at most 10"},
      {{"--print", "-s", "9", form},
       "--start 9 with columns 2: columns + start must be at most 10"},
  };
  for (const Case& c : cases) {
    RunResult result = RunWithArgs(c.Args);
    EXPECT_EQ(result.ExitCode, 64) << c.Args[0];
    EXPECT_EQ(result.Stderr, "stikwell: " + c.Message + "\n" + TryHelp) << c.Args[0];
  }
}

TEST(CommandLine, HelpListsEveryOptionAndVersionIsOneLine) {
  // "--he" would be ambiguous: --header begins so too.
  for (const char* help : {"--help", "-h", "--hel"}) {
    RunResult result = RunWithArgs({help});
    EXPECT_EQ(result.ExitCode, 0) << help;
    EXPECT_EQ(result.Stderr, "") << help;
    EXPECT_EQ(result.Stdout.rfind("Usage: stikwell [OPTION]... [FORM]\n", 0), 0u) << help;
    for (const char* option :
         {"  -p, --print ", "  -t, --test ", "      --line1=TEXT ", "      --line2=TEXT ",
          "      --line3=TEXT ", "      --line4=TEXT ", "      --line5=TEXT ", "  -c, --columns=N ",
          "  -s, --start=N ", "  -n, --amount=N ", "  -P, --port=LPTn ", "  -l, --list=FILE ",
          "      --csv ", "      --header ", "      --copies=N ", "      --charset=NAME ",
          "  -h, --help ", "  -V, --version "}) {
      EXPECT_NE(result.Stdout.find(std::string(1, '\n').append(option)), std::string::npos)
          << option;
    }
    // A range may run past the end of the list only when it starts inside it.
    EXPECT_NE(result.Stdout.find("A --records range may run past the last record, but one that "
                                 "starts past\nit is a usage error.\n"),
              std::string::npos);
    size_t start = 0;
    for (size_t end = result.Stdout.find('\n'); end != std::string::npos;
         start = end + 1, end = result.Stdout.find('\n', start)) {
      EXPECT_LE(end - start, 79u) << result.Stdout.substr(start, end - start);
    }
  }
  for (const char* version : {"--version", "-V"}) {
    RunResult result = RunWithArgs({version});
    EXPECT_EQ(result.ExitCode, 0);
    EXPECT_EQ(result.Stdout, "stikwell 1.0.0\n");
  }
  // The first of --help and an error decides.
  EXPECT_EQ(RunWithArgs({"--help", "--bogus"}).ExitCode, 0);
  EXPECT_EQ(RunWithArgs({"--bogus", "--help"}).ExitCode, 64);
}

}  // namespace
