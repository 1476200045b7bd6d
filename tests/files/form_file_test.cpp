// Form files: every invalid file named with its line and status 65 by the real program, unreadable
// files 66; the exact layout and round trip of every valid form; the atomic save keeping the
// file's mode and its symbolic link.

#include "files/form_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/form_store.h"
#include "files/form_values.h"
#include "support/pty/program_run.h"
#include "support/scratch_folder.h"

namespace {

TEST(FormFile, InvalidFilesAreNamedWithTheirLineAndStatus65) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string form = folder.Path + "/form.toml";
  struct Case {
    std::string Text;
    std::string Message;  // after "stikwell: FORM:"
  };
  const Case cases[] = {
      {"columns = 3\ncolour = 1\n", "2: unknown key 'colour'"},
      {"[lines]\n", "1: lines: must be a list of strings"},
      {"[section]\nkey = 1\n", "1: unknown key 'section'"},
      {"# form\n\ncolumns = 0\n", "3: columns: must be 1 to 9"},
      {"columns = 10\n", "1: columns: must be 1 to 9"},
      {"columns = 3.0\n", "1: columns: must be a whole number"},
      {"start = \"2\"\n", "1: start: must be a whole number"},
      {"start = 9\ncolumns = 2\n", "2: columns + start must be at most 10"},
      {"amount = 0\n", "1: amount: must be 1 to 99999"},
      {"amount = 100000\n", "1: amount: must be 1 to 99999"},
      {"amount = 9999999999999\n", "1: amount: must be 1 to 99999"},
      {"port = \"LPT4\"\n", "1: port: must be LPT1, LPT2 or LPT3"},
      {"port = 1\n", "1: port: must be a string"},
      {"lines = \"one\"\n", "1: lines: must be a list of strings"},
      {"lines = [\n  \"a\",\n  2,\n]\n", "3: lines: line 2 must be a string"},
      {"lines = [\"\", \"\", \"\", \"\", \"\",\n\"six\"]\n", "2: lines: at most 5 lines"},
      {"lines = [\"" + std::string(35, 'x') + "\"]\n",
       "1: lines: line 1 is longer than 34 characters"},
      {"\nlines = [\"tab\\there\"]\n",
       "2: lines: line 1 holds a character that is not printable ASCII"},
      {"lines = [\"caf\xC3\xA9\"]\n",
       "1: lines: line 1 holds a character that is not printable ASCII"},
      {"columns = 1\ncolumns = 2\n", "2: "},  // toml++'s own text follows
      {"columns = \n", "1: "},
      {"lines = [\"\xFF\"]\n", "1: "},
      // Characters that toml++'s own tables do not list, after a blank: refused, never a path
      // the parser assumes away (the sanitized build traps on one).
      {"columns = 1 \xC6\x87\n", "1: "},
      {"\t\xEF\xBB\xBB", "1: "},
      // A quoted key's control characters never reach the terminal that shows the message.
      {"\"\\u001b]0;title\\u0007\" = 1\n", "1: unknown key '\\x1b]0;title\\x07'\n"},
      {"columns = 2\n\"two\\nlines\" = 1\n", "2: unknown key 'two\\x0alines'\n"},
  };
  for (const Case& c : cases) {
    WriteTextFile(form, c.Text);
    for (const char* mode : {"--print", "--test"}) {
      RunResult result = RunWithArgs({mode, form});
      EXPECT_EQ(result.ExitCode, 65) << c.Text;
      const std::string expected = "stikwell: " + form + ":" + c.Message;
      EXPECT_EQ(result.Stderr.substr(0, expected.size()), expected) << c.Text;
      EXPECT_EQ(result.Stderr.find('\n'), result.Stderr.size() - 1) << "one line: " << c.Text;
    }
    // The form on the terminal refuses it before touching the terminal (there is none here).
    EXPECT_EQ(RunWithArgs({form}).ExitCode, 65) << c.Text;
  }
}

TEST(FormFile, UnreadableFilesEndWithStatus66) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string fifo = folder.Path + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  WriteTextFile(folder.Path + "/big", std::string(100000, '#'));
  struct Case {
    std::vector<std::string> Args;
    std::string Message;
  };
  const Case cases[] = {
      {{"--print", folder.Path + "/missing.toml"}, "missing.toml: No such file or directory"},
      {{"--test", folder.Path + "/missing.toml"}, "missing.toml: No such file or directory"},
      {{"--print", folder.Path}, ": Is a directory"},
      {{folder.Path}, ": Is a directory"},
      {{"--print", fifo}, "fifo: not a regular file"},
      {{"--print", folder.Path + "/big"}, "big: too large for a form file"},
  };
  for (const Case& c : cases) {
    RunResult result = RunWithArgs(c.Args);
    EXPECT_EQ(result.ExitCode, 66) << c.Args.back();
    EXPECT_NE(result.Stderr.find(c.Message + "\n"), std::string::npos) << result.Stderr;
  }
}

// A form from its fields.
LabelFormRecord MakeForm(const std::vector<std::string>& lines, int columns, int start, int amount,
                         const char* port) {
  LabelFormRecord form = {};
  for (int n = 1; n <= MessageLineCount; ++n)
    StoreMessageLine(form, n, n <= static_cast<int>(lines.size()) ? lines[n - 1] : "");
  form.ColumnCount = static_cast<int16_t>(columns);
  form.StartColumn = static_cast<int16_t>(start);
  form.RowCount = amount;
  EXPECT_TRUE(StorePort(form, port));
  return form;
}

// Saves form to the form file at path as the form on the terminal does, opening it first; empty,
// or what stopped the save.
std::string SaveForm(const std::string& path, const LabelFormRecord& form) {
  SetFormDefaults();
  LabelFormRecord read = LabelForm;
  Outcome opened = OpenFormStore(path, read);
  if (opened.Failed()) return opened.Reasons.front();
  FormSaveOutcome saved = SaveFormStore(form);
  if (saved.Result == FormSaveResult::Saved) return "";
  return saved.Reason.empty() ? "refused" : saved.Reason;
}

TEST(FormFile, EveryValidFormIsWrittenInTheLayoutAndReadBackUnchanged) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string path = folder.Path + "/form.toml";
  const LabelFormRecord acme =
      MakeForm({"ACME Ltd", "PO Box 12", "Queenstown 9300"}, 3, 1, 100, "LPT1");
  EXPECT_EQ(FormatFormFile(acme),
            "# Stikwell label form\n"
            "lines = [\"ACME Ltd\", \"PO Box 12\", \"Queenstown 9300\", \"\", \"\"]\n"
            "columns = 3\nstart = 1\namount = 100\nport = \"LPT1\"\n");
  const LabelFormRecord forms[] = {
      acme,
      MakeForm({"  two leading", "trailing  ", " ", "\"quoted\"", "back\\slash \\\" \\\\"}, 9, 1,
               99999, "LPT3"),
      MakeForm(
          {std::string(34, '~'), "#not a comment", "a = b, [c]", "'single'", "\\n \\t \\u0041"}, 1,
          9, 1, "lpt2"),
  };
  for (const LabelFormRecord& form : forms) {
    ASSERT_EQ(SaveForm(path, form), "");
    EXPECT_EQ(ReadFile(path), FormatFormFile(form));
    LabelFormRecord read = {};
    FormFileRead outcome = ReadFormFile(path, read);
    EXPECT_EQ(outcome.Error.Status, 0) << testing::PrintToString(outcome.Error.Reasons);
    EXPECT_TRUE(SameFormValues(read, form)) << FormatFormFile(form) << FormatFormFile(read);
  }
}

TEST(FormFile, KeysLeftOutKeepTheirDefaults) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string path = folder.Path + "/form.toml";
  WriteTextFile(path, "lines = [\"only one\"]\nport = \"lpt3\"\n");
  LabelFormRecord form = MakeForm({"a", "b", "c", "d", "e"}, 2, 3, 7, "LPT1");
  ASSERT_EQ(ReadFormFile(path, form).Error.Status, 0);
  EXPECT_TRUE(SameFormValues(form, MakeForm({"only one"}, 2, 3, 7, "LPT3")))
      << FormatFormFile(form);
  WriteTextFile(path, "");
  LabelFormRecord empty = form;
  ASSERT_EQ(ReadFormFile(path, empty).Error.Status, 0);
  EXPECT_TRUE(SameFormValues(empty, form));
}

TEST(FormFile, SaveReplacesAtomicallyKeepingModeAndSymbolicLink) {
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string target = folder.Path + "/real.toml";
  const std::string link = folder.Path + "/link.toml";
  WriteTextFile(target, "columns = 2\n");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(symlink("real.toml", link.c_str()), 0);
  const LabelFormRecord form = MakeForm({"saved"}, 4, 2, 5, "LPT2");
  ASSERT_EQ(SaveForm(link, form), "");
  struct stat info {};
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadFile(target), FormatFormFile(form));
  // Nothing but the two names is left in the folder: the new file was renamed over the old one.
  EXPECT_EQ(system(("test $(ls -A " + folder.Path + " | wc -l) -eq 2").c_str()), 0);

  // A dangling link gets its target made.
  const std::string dangling = folder.Path + "/dangling.toml";
  ASSERT_EQ(symlink("made.toml", dangling.c_str()), 0);
  ASSERT_EQ(SaveForm(dangling, form), "");
  EXPECT_EQ(ReadFile(folder.Path + "/made.toml"), FormatFormFile(form));

  // A folder that is gone is a failure with its reason, and nothing is written anywhere.
  EXPECT_EQ(SaveForm(folder.Path + "/gone/form.toml", form), "No such file or directory");
}

// A save by root (sudo) of another user's form leaves the file that user's: a file that became
// root's would no longer open for its owner.
TEST(FormFile, SaveKeepsTheOwnerAndGroupOfTheOldFile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can save a file another user owns";
  const ScratchFolder folder;
  ASSERT_FALSE(folder.Path.empty());
  const std::string path = folder.Path + "/theirs.toml";
  WriteTextFile(path, "columns = 2\n");
  constexpr uid_t OtherUser = 65534;
  constexpr gid_t OtherGroup = 65534;
  ASSERT_EQ(chown(path.c_str(), OtherUser, OtherGroup), 0);
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(SaveForm(path, MakeForm({"saved"}, 4, 2, 5, "LPT2")), "");
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, OtherUser);
  EXPECT_EQ(info.st_gid, OtherGroup);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

}  // namespace
