// What the real program writes about the user's own bytes: usage errors, file names and list
// messages show control and bidirectional-control characters escaped (\x1b, U+202E) and keep
// printable UTF-8; a bundle of short options names the letter that is unknown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pty/program_run.h"
#include "support/scratch_folder.h"

namespace {

TEST(MessageText, TheUsersBytesAreShownEscaped) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string badKey = folder.Path + "/key.toml";
  WriteTextFile(badKey, "\"a\\u001bb\" = 1\n");
  const std::string list = folder.Path + "/list.txt";
  WriteTextFile(list,
                "Jo \xE2\x80\xAE"
                "Bloggs\n");
  const std::string oddName = folder.Path + "/l\x1b[2Jst.txt";
  WriteTextFile(oddName, "bad\x07line\n");
  struct Case {
    std::vector<std::string> Args;
    int Status;
    std::string Message;  // the first line on standard error, without "stikwell: "
  };
  const Case cases[] = {
      {{"--line1", "a\x1b[31mb"},
       64,
       "--line1 'a\\x1b[31mb': holds a character that is not printable ASCII"},
      {{"--bogus\x07"}, 64, "unknown or ambiguous option '--bogus\\x07'"},
      {{"a.toml", "b\r.toml"}, 64, "one FORM only; extra argument 'b\\x0d.toml'"},
      {{"a.toml", "b\xE2\x80\xAE.toml"}, 64, "one FORM only; extra argument 'bU+202E.toml'"},
      {{"a.toml",
        "c\xC2\x9B"
        "2J.toml"},
       64,
       "one FORM only; extra argument 'cU+009B2J.toml'"},
      {{"a.toml", "d\xFF.toml"}, 64, "one FORM only; extra argument 'd\\xff.toml'"},
      // Printable characters beyond ASCII are the user's own text and stay as they are.
      {{"a.toml", "caf\xC3\xA9.toml"}, 64, "one FORM only; extra argument 'caf\xC3\xA9.toml'"},
      {{"--print", "gone\x1b.toml"}, 66, "gone\\x1b.toml: No such file or directory"},
      {{"--print", badKey}, 65, badKey + ":1: unknown key 'a\\x1bb'"},
      {{"--print", "--list", list},
       65,
       list + ":1: character U+202E (U+202E) is not printable ASCII"},
      {{"--print", "--list", oddName},
       65,
       folder.Path + "/l\\x1b[2Jst.txt:1: control character 07h"},
      // The letter of a bundle that is unknown, whatever came before it.
      {{"--print", "-zp"}, 64, "unknown option '-z'"},
      {{"-n", "2", "-pz"}, 64, "unknown option '-z'"},
  };
  for (const Case& c : cases) {
    RunResult result = RunToEnd(PrintingTo(folder.Path + "/labels.prn", c.Args));
    const std::string firstLine = result.Stderr.substr(0, result.Stderr.find('\n'));
    EXPECT_EQ(result.ExitCode, c.Status) << c.Message;
    EXPECT_EQ(firstLine, "stikwell: " + c.Message);
  }
}

}  // namespace
