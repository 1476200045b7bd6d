// --print --list on the real program without a terminal: byte-exact sheets of text and CSV lists
// from files, a pipe and a redirected standard input against a model of the layout; every kind
// of bad record named with its file and line, status 65 and the printer file untouched; the
// list's usage errors; and the printer statuses of --print.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/pty/program_run.h"
#include "support/scratch_folder.h"
#include "support/sheet_model.h"

namespace {

// The program run through sh with its standard input a pipe from cat (pipe) or redirected from
// the file (not pipe), with args after it.
RunResult RunWithInput(const std::string& printer, const std::string& input, bool pipe,
                       std::vector<std::string> args) {
  // The args given here are empty because Args is replaced on the next line with sh's own; only
  // the other settings PrintingTo makes are kept.
  RunOptions options = PrintingTo(printer, {});
  // With sh -c, the word after the script becomes $0 and the next ones $1 onwards, so $0 is the
  // program and $1 the input file. The shift drops the input file, leaving "$@" as exactly the
  // args of the test, with their quoting intact. The program is the last command of the pipe, or
  // replaces the shell by exec, so the exit status that comes back is its own and not that of cat.
  options.Args = {"-c",
                  pipe ? "cat \"$1\" | { shift; exec \"$0\" \"$@\"; }"
                       : "f=$1; shift; exec \"$0\" \"$@\" < \"$f\"",
                  STIKWELL_BINARY, input};
  options.Args.insert(options.Args.end(), args.begin(), args.end());
  ProgramRun run(options, "/bin/sh");
  return run.Finish();
}

// What both lists below must parse to, so a change here needs the same change in TextList and
// CsvList. The third record sits on both limits, with a first line of 34 characters and five lines
// in all; the last shows that leading blanks are kept.
const std::vector<Record> Addresses = {
    {"ACME Ltd", "PO Box 12", "Queenstown 9300"},
    {"Jo \"Jay\" Bloggs", "1, The Street", "Ruritania"},
    {"1234567890123456789012345678901234", "2", "3", "4", "5"},
    {"  indented"},
};

// The addresses as a text list with CR LF line ends and a byte-order mark.
const char* const TextList =
    "\xEF\xBB\xBF"
    "ACME Ltd\r\nPO Box 12\r\nQueenstown 9300\r\n\r\n"
    "Jo \"Jay\" Bloggs\r\n1, The Street\r\nRuritania\r\n  \r\n\r\n"
    "1234567890123456789012345678901234\r\n2\r\n3\r\n4\r\n5\r\n\r\n"
    "  indented\r\n";

// The addresses as CSV with a header row, quoted fields, doubled quotes and trailing blanks.
const char* const CsvList =
    "Name,Street,Town,,\n"
    "ACME Ltd,PO Box 12,\"Queenstown 9300\"\n"
    "\"Jo \"\"Jay\"\" Bloggs\",\"1, The Street\",Ruritania   \n"
    "\n"
    "1234567890123456789012345678901234,2,3,4,5\n"
    "\"  indented\",,,,\n";

// googletest builds a new fixture object for each test, so every test starts with its own lists
// and form and none sees the printer file of another.
class ListPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running; with an empty Folder the paths below
    // would point into the root directory.
    ASSERT_FALSE(Folder.empty());
    WriteTextFile(Text, TextList);
    WriteTextFile(Csv, CsvList);
    // CSV bytes under a .txt name: only --csv can make the program read them as CSV.
    WriteTextFile(CsvAsTxt, CsvList);
    // The columns and start serve as defaults that a case can take over or override; the amount
    // and lines must leave no trace in a list's sheet.
    WriteTextFile(Form, "columns = 3\nstart = 2\namount = 500\nlines = [\"not\", \"printed\"]\n");
  }
  // Must stay the first member: members are initialised in the order of declaration, Folder copies
  // its path and the paths after that are built from Folder.
  const ScratchFolder Scratch;
  const std::string Folder = Scratch.Path;
  const std::string Printer = Folder + "/labels.prn";
  const std::string Text = Folder + "/addresses.txt";
  const std::string Csv = Folder + "/addresses.csv";
  const std::string CsvAsTxt = Folder + "/export.txt";
  const std::string Form = Folder + "/form.toml";
};

TEST_F(ListPrint, SheetsOfBothFormatsAreTheModelByteForByte) {
  struct Case {
    std::vector<std::string> Args;
    // The layout handed to ModelSheet: from the options where given, else from the form, else 1.
    int Copies, Columns, Start;
  };
  // The third case gives no columns or start, so 3 and 2 come from the form; the last names the
  // same form but overrides them with 9 and 1. With three columns and one copy, four records fill
  // one row and a third of the next.
  const Case cases[] = {
      {{"--print", "--list", Text}, 1, 1, 1},
      {{"-pl", Text, "-c", "3"}, 1, 3, 1},  // a last row with two blank labels
      {{"--print", "--list=" + Csv, "--header", "--copies", "2", Form}, 2, 3, 2},
      {{"--print", "--list", CsvAsTxt, "--csv", "--header", "-c2", "-s8", "--copies=3"}, 3, 2, 8},
      {{Form, "--print", "--list", Text, "--columns", "9", "--start", "1"}, 1, 9, 1},
  };
  for (const Case& c : cases) {
    // Removes the sheet of the case before, so what is read below can only come from this run. On
    // the first pass there is no file and the failure is ignored.
    unlink(Printer.c_str());
    RunResult result = RunToEnd(PrintingTo(Printer, c.Args));
    // Args[2] labels a failure, so each case needs at least three arguments.
    EXPECT_EQ(result.ExitCode, 0) << c.Args[2] << " " << result.Stderr;
    EXPECT_EQ(result.Stderr, "");
    EXPECT_EQ(result.Stdout, "");
    EXPECT_EQ(ReadFile(Printer), ModelSheet(Addresses, c.Copies, c.Columns, c.Start)) << c.Args[2];
  }
}

TEST_F(ListPrint, StandardInputAsAPipeOrARedirectedFile) {
  // A pipe cannot be rewound while a redirected file can; the sheets must not differ.
  for (bool pipe : {true, false}) {
    unlink(Printer.c_str());
    RunResult text = RunWithInput(Printer, Text, pipe, {"--print", "--list", "-", "-c", "2"});
    EXPECT_EQ(text.ExitCode, 0) << text.Stderr;
    EXPECT_EQ(ReadFile(Printer), ModelSheet(Addresses, 1, 2, 1)) << "text, pipe " << pipe;
    unlink(Printer.c_str());
    // Standard input has no name ending in .csv, so --csv has to say the format. Columns 3 and
    // start 2 come from the form.
    RunResult csv = RunWithInput(Printer, Csv, pipe,
                                 {"--print", "-l-", "--csv", "--header", "--copies", "4", Form});
    EXPECT_EQ(csv.ExitCode, 0) << csv.Stderr;
    EXPECT_EQ(ReadFile(Printer), ModelSheet(Addresses, 4, 3, 2)) << "csv, pipe " << pipe;
  }
  // A bad record read from standard input is named so.
  const std::string bad = Folder + "/bad.txt";
  WriteTextFile(bad, "A\n\nB\tC\n");
  RunResult result = RunWithInput(Printer, bad, true, {"--print", "--list", "-"});
  EXPECT_EQ(result.ExitCode, 65);
  EXPECT_EQ(result.Stderr, "stikwell: (standard input):3: control character 09h\n");
}

TEST_F(ListPrint, BadListsAreReportedWithTheirLineAndNothingIsPrinted) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Options;
    int Status;
    std::string Messages;  // each line after "stikwell: FILE"
  };
  // One character over the 34 a label line holds.
  const std::string line35(35, 'x');
  const Case cases[] = {
      {"line too long",
       "A\n\n" + line35 + "\n",
       {},
       65,
       ":3: line of 35 characters; a label line holds 34\n"},
      {"six lines",
       "1\n2\n3\n4\n5\n6\n",
       {},
       65,
       ":6: record of 6 lines; a label holds 5 (a template picks lines: a form line such as "
       "'{1} {2}')\n"},
      {"control character", "A\x1b[2J\n", {}, 65, ":1: control character 1Bh\n"},
      {"not UTF-8",
       "Z\xFCrich\n",
       {},
       65,
       ":1: bytes that are not UTF-8 (the list must be UTF-8 or ASCII, or its --encoding given)\n"},
      {"non-ASCII",
       "Z\xC3\xBCrich\n",
       {},
       65,
       ":1: character U+00FC (\xC3\xBC) is not printable ASCII; --charset cp437 prints it\n"},
      {"not in code page 437",
       "5 \xE2\x82\xAC\n",
       {"--charset", "cp437"},
       65,
       ":1: character U+20AC (\xE2\x82\xAC) is not in code page 437\n"},
      {"two bad records",
       "\xE2\x98\xBA\n\nok\n\n\"A\n",
       {"--csv", "--charset=CP437"},
       65,
       ":1: field 1: character U+263A (\xE2\x98\xBA) is a control code in code page 437\n"
       "stikwell: FILE:5: a quoted field not closed before the end of the list\n"},
      {"six fields",
       "1,2,3,4,5,6\n",
       {"--csv"},
       65,
       ":1: row of 6 fields; a label holds 5 lines (a template picks fields: a form line such "
       "as '{1} {2}' or '{Name}')\n"},
      {"empty list", "\n  \n", {}, 65, ": no records\n"},
      {"header only", "Name,Town\n", {"--csv", "--header"}, 65, ": no records\n"},
  };
  const std::string list = Folder + "/list.txt";
  for (const Case& c : cases) {
    WriteTextFile(list, c.Bytes);
    // A marker rather than a missing file, so that truncating the printer file would show as well
    // as writing to it.
    WriteTextFile(Printer, "OLD");
    std::vector<std::string> args = {"--print", "--list", list};
    args.insert(args.end(), c.Options.begin(), c.Options.end());
    RunResult result = RunToEnd(PrintingTo(Printer, args));
    EXPECT_EQ(result.ExitCode, c.Status) << c.Name;
    std::string expected = "stikwell: " + list + c.Messages;
    // Fills in the list's path where a message has a second line. Each search starts again from
    // the front, so the loop ends only because the path itself does not contain FILE.
    for (size_t at; (at = expected.find("FILE")) != std::string::npos;)
      expected.replace(at, 4, list);
    EXPECT_EQ(result.Stderr, expected) << c.Name;
    EXPECT_EQ(ReadFile(Printer), "OLD") << c.Name;
  }
  // Code page 437 prints what it has as its bytes.
  WriteTextFile(list, "Z\xC3\xBCrich \xC2\xA3\xE2\x94\x8C\n");
  // Clears the marker left by the last case.
  unlink(Printer.c_str());
  RunResult result = RunToEnd(PrintingTo(Printer, {"-p", "-l", list, "--charset", "cp437"}));
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  // In code page 437 U+00FC is 81h, U+00A3 is 9Ch and U+250C is DAh: one byte for each character,
  // however many it took in UTF-8.
  EXPECT_EQ(ReadFile(Printer), ModelSheet({{"Z\x81rich \x9C\xDA"}}, 1, 1, 1));
}

TEST_F(ListPrint, UnreadableListsAndBadOptions) {
  struct Case {
    std::vector<std::string> Args;
    int Status;
    std::string Message;  // after "stikwell: "
  };
  const std::string missing = Folder + "/missing.txt";
  // Status 66 is for a list that cannot be read, 64 for wrong usage. The copies 0 and 100000 lie
  // just outside the range of 1 to 99999.
  const Case cases[] = {
      {{"--print", "--list", missing}, 66, missing + ": No such file or directory"},
      {{"--print", "--list", Folder}, 66, Folder + ": Is a directory"},
      {{"--list", Text}, 64, "--list needs --print or --preview"},
      {{"--test", "--list", Text}, 64, "--list needs --print or --preview"},
      {{"-p", "-l", Text, "--amount", "3"},
       64,
       "--amount cannot be used with --list (--copies sets the labels for each record)"},
      {{"-p", "-l", Text, "--line1", "x"},
       64,
       "--line1..--line5 with --list make a template: one of the form's lines needs a field "
       "reference such as {1} or {Name}"},
      {{"-p", "-l", Text, "--copies", "0"}, 64, "--copies '0': must be a number from 1 to 99999"},
      {{"-p", "-l", Text, "--copies=100000"},
       64,
       "--copies '100000': must be a number from 1 to 99999"},
      {{"-p", "-l", Text, "--charset", "latin1"}, 64, "--charset 'latin1': must be ascii or cp437"},
      {{"-p", "-l", Text, "--header"},
       64,
       "--header needs a CSV list (--csv, or a FILE ending in .csv)"},
      {{"-p", "--csv"}, 64, "--csv needs --list"},
      {{"-p", "--copies", "2"}, 64, "--copies needs --list"},
      {{"-p", "--list"}, 64, "option '--list' needs a value"},
  };
  for (const Case& c : cases) {
    WriteTextFile(Printer, "OLD");
    RunResult result = RunToEnd(PrintingTo(Printer, c.Args));
    EXPECT_EQ(result.ExitCode, c.Status) << c.Message;
    std::string expected = "stikwell: " + c.Message + "\n";
    // Only usage errors end with the pointer to the help; an unreadable list gives its one line
    // alone.
    if (c.Status == 64) expected += "Try 'stikwell --help'.\n";
    EXPECT_EQ(result.Stderr, expected);
    EXPECT_EQ(ReadFile(Printer), "OLD") << c.Message;
  }
}

TEST_F(ListPrint, PrinterChecksAndFailuresAreThoseOfPrint) {
  struct stat lp0 {};
  // On a machine with this device an empty target may find a real printer, so the case that
  // expects none is skipped there.
  const bool hasParallelPrinter = stat("/dev/lp0", &lp0) == 0;
  struct Case {
    std::string Target;
    int Status;
    std::string Message;
  };
  // In order: no target, a device on which every write fails as if the disk were full, a file in a
  // folder that does not exist, and a command that ends with a failure status.
  const Case cases[] = {
      {"", 69, "There are NO printer(s) installed!"},
      {"/dev/full", 159, "Runtime error 159 at PrintLabels."},
      {Folder + "/gone/labels.prn", 3, "Runtime error 003 at PrintLabels."},
      {"|exit 3", 160, "Runtime error 160 at PrintLabels."},
  };
  for (const Case& c : cases) {
    if (c.Target.empty() && hasParallelPrinter) continue;
    // Without --header the heading row counts as a record; its five fields fit a label, so the
    // list passes its check and the run gets as far as the printer.
    RunResult result = RunToEnd(PrintingTo(c.Target, {"--print", "--list", Csv, "-c3"}));
    EXPECT_EQ(result.ExitCode, c.Status) << c.Target;
    // Compares the first line only, with its line end. Were there no line end, find would give
    // npos, adding 1 would wrap to 0, and the empty string would fail the comparison.
    EXPECT_EQ(result.Stderr.substr(0, result.Stderr.find('\n') + 1),
              "stikwell: " + c.Message + "\n")
        << c.Target;
  }
  // The list is checked before the printer: a bad list with no printer is a bad list.
  const std::string bad = Folder + "/bad.txt";
  WriteTextFile(bad, std::string(40, 'x') + "\n");
  // Anything sent to /dev/full would end in status 159, as above, so 65 shows that the list was
  // refused first.
  RunResult result = RunToEnd(PrintingTo("/dev/full", {"--print", "--list", bad}));
  EXPECT_EQ(result.ExitCode, 65);
  EXPECT_EQ(result.Stderr,
            "stikwell: " + bad + ":1: line of 40 characters; a label line holds 34\n");
}

}  // namespace
