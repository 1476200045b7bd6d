// Lists as spreadsheets, address books and databases export them, through the real program:
// byte-exact sheets against the model of templates and field lines; every error with its file,
// line and status; the range of records at both ends and past the end; cut lines; numbered labels
// from a pipe; and a list changed while its labels print, which cannot change them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/pty/program_run.h"
#include "support/scratch_folder.h"
#include "support/sheet_model.h"

namespace {

// One export: the file as a program wrote it, the options it is printed with (three across), the
// template (five lines, none when empty) given with --line1..--line5 or in the form file, and
// the header and records it holds, in the bytes they print as.
struct ExportCase {
  const char* Name;
  const char* File;
  std::string Bytes;
  std::vector<std::string> Options;
  std::vector<std::string> Template;
  bool TemplateInForm;
  std::vector<std::string> Header;
  std::vector<Record> Records;
};

const std::vector<std::string> ContactsHeader = {"First Name", "Last Name", "Company",
                                                 "Address 1",  "Address 2", "ZIP",
                                                 "City",       "Phone",     "E-mail"};

const ExportCase Exports[] = {
    {"spreadsheet: UTF-8 with BOM, CR LF, quoted commas and line breaks, empty cells",
     "contacts.csv",
     "\xEF\xBB\xBF"
     "First Name,Last Name,Company,Address 1,Address 2,ZIP,City,Phone,E-mail\r\n"
     "Jo,Bloggs,\"ACME, Ltd\",\"Unit 9\r\nPark Rd\",,CB2 1TN,Cambridge,+44 1223 000000,"
     "jo@example.com\r\n"
     ",,,,,,,,\r\n"
     "Ann,Lee,,1 Main St,Apt 2,10001,New York,,\r\n"
     "Zo\xC3\xAB,Ng,,\"Flat 3, The Mews\",,,London,,\r\n",
     {"--header", "--charset", "cp437"},
     {"{first name} {LAST NAME}", "{Company}", "{Address 1}", "{Address 2}", "{ZIP} {City}"},
     false,
     ContactsHeader,
     {{"Jo", "Bloggs", "ACME, Ltd", "Unit 9\nPark Rd", "", "CB2 1TN", "Cambridge"},
      {"Ann", "Lee", "", "1 Main St", "Apt 2", "10001", "New York"},
      {"Zo\x89", "Ng", "", "Flat 3, The Mews", "", "", "London"}}},
    {"spreadsheet in a German locale: semicolons, Windows-1252, the form as the template",
     "adressen.csv",
     "Name;Stra\xDF"
     "e;PLZ;Ort\r\n"
     "M\xFCller GmbH;Hauptstra\xDF"
     "e 5;10115;Berlin\r\n"
     "\"B\xE4"
     "cker; Sohn\";\"Am \"\"Markt\"\" 1\";80331;M\xFCnchen\r\n",
     {"--header", "--encoding", "cp1252", "--charset", "cp437"},
     {"{Name}", "{2}", "{PLZ} {ort}", "", ""},
     true,
     {"Name",
      "Stra\xE1"
      "e",
      "PLZ", "Ort"},
     {{"M\x81ller GmbH",
       "Hauptstra\xE1"
       "e 5",
       "10115", "Berlin"},
      {"B\x84"
       "cker; Sohn",
       "Am \"Markt\" 1", "80331", "M\x81nchen"}}},
    {"tab-separated Latin-1, no header, no template",
     "export.tsv",
     "Caf\xE9 Bleu\t12 Rue de la Paix\t75002 Paris\n\n\tOnly a street\t\n",
     {"--encoding", "latin1", "--charset", "cp437"},
     {},
     false,
     {},
     {{"Caf\x82 Bleu", "12 Rue de la Paix", "75002 Paris"}, {"", "Only a street", ""}}},
    {"database dump with bars: more than five fields, braces",
     "orders.txt",
     "id|name|street|town|country|weight|notes\n"
     "1001|Jo Bloggs|1 The Street|Ruritania|RU|2.5|fragile\n"
     "1002|Ann Lee|2 Side Rd|Elbonia||1.0|\n",
     {"--delimiter", "|", "--header"},
     {"{name}", "{street}", "{town} {country}", "Order {{{id}}}: {weight} kg", ""},
     false,
     {"id", "name", "street", "town", "country", "weight", "notes"},
     {{"1001", "Jo Bloggs", "1 The Street", "Ruritania", "RU", "2.5", "fragile"},
      {"1002", "Ann Lee", "2 Side Rd", "Elbonia", "", "1.0", ""}}},
    {"fields with line breaks, no template",
     "notes.csv",
     "\"ACME Ltd\",\"PO Box 12\nQueenstown 9300\"\n\"Jo\",\"1 Street\",,\"Town\"\n",
     {},
     {},
     false,
     {},
     {{"ACME Ltd", "PO Box 12\nQueenstown 9300"}, {"Jo", "1 Street", "", "Town"}}},
    {"text list with its lines picked by number",
     "people.txt",
     "Jo Bloggs\n1 The Street\n\nAnn Lee\n2 Side Rd\nElbonia\n",
     {},
     {"{1}", "{3}", "{2}", "", ""},
     false,
     {},
     {{"Jo Bloggs", "1 The Street"}, {"Ann Lee", "2 Side Rd", "Elbonia"}}},
};

class ListExport : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(Folder.empty()); }
  // Runs the program printing three across, with args after --print --list path.
  RunResult PrintList(const std::string& path, std::vector<std::string> args) {
    args.insert(args.begin(), {"--print", "--list", path, "-c3"});
    return RunToEnd(PrintingTo(Printer, args));
  }
  const ScratchFolder Scratch;
  const std::string Folder = Scratch.Path;
  const std::string Printer = Folder + "/labels.prn";
};

TEST_F(ListExport, ExportsPrintTheModelSheet) {
  for (const ExportCase& c : Exports) {
    const std::string path = Folder + "/" + c.File;
    WriteTextFile(path, c.Bytes);
    std::vector<std::string> args = c.Options;
    if (c.TemplateInForm) {
      std::string lines;
      for (const std::string& line : c.Template)
        lines += (lines.empty() ? "" : ", ") + ("\"" + line + "\"");
      WriteTextFile(Folder + "/form.toml", "lines = [" + lines + "]\n");
      args.push_back(Folder + "/form.toml");
    } else {
      for (size_t n = 0; n < c.Template.size(); ++n)
        args.insert(args.end(), {"--line" + std::to_string(n + 1), c.Template[n]});
    }
    unlink(Printer.c_str());
    RunResult result = PrintList(path, args);
    EXPECT_EQ(result.ExitCode, 0) << c.Name << ": " << result.Stderr;
    EXPECT_EQ(result.Stderr, "") << c.Name;
    const std::vector<Record> labels = c.Template.empty()
                                           ? ModelFieldLines(c.Records)
                                           : ModelMerge(c.Records, c.Template, c.Header);
    EXPECT_EQ(ReadFile(Printer), ModelSheet(labels, 1, 3, 1)) << c.Name;
  }
}

TEST_F(ListExport, NumberedLabelsFromAPipe) {
  RunOptions options = PrintingTo(Printer, {});
  options.Args = {"-c", "seq 1 500 | \"$0\" --print --list - --csv --line1 'Asset no. {1}' -c4",
                  STIKWELL_BINARY};
  ProgramRun run(options, "/bin/sh");
  RunResult result = run.Finish();
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  std::vector<Record> labels;
  for (int i = 1; i <= 500; ++i) labels.push_back({"Asset no. " + std::to_string(i)});
  EXPECT_EQ(ReadFile(Printer), ModelSheet(labels, 1, 4, 1));
}

TEST_F(ListExport, RecordsPrintsARangeCountedAfterTheHeader) {
  const std::string path = Folder + "/seven.csv";
  std::string bytes = "Name\n";
  std::vector<Record> all;
  for (int i = 1; i <= 7; ++i) {
    bytes += "Customer " + std::to_string(i) + "\n" + (i == 3 ? "\n,\n" : "");
    all.push_back({"Customer " + std::to_string(i)});
  }
  WriteTextFile(path, bytes);
  struct Case {
    const char* Range;
    size_t From, To;  // 1-based, inclusive
  };
  const Case cases[] = {
      {"1-1", 1, 1}, {"7", 7, 7}, {"3-", 3, 7}, {"5-99", 5, 7}, {"1-7", 1, 7}, {"7-8", 7, 7},
  };
  for (const Case& c : cases) {
    unlink(Printer.c_str());
    RunResult result = PrintList(path, {"--header", "--records", c.Range, "--copies", "2"});
    EXPECT_EQ(result.ExitCode, 0) << c.Range << result.Stderr;
    const std::vector<Record> part(all.begin() + static_cast<long>(c.From) - 1,
                                   all.begin() + static_cast<long>(c.To));
    EXPECT_EQ(ReadFile(Printer), ModelSheet(part, 2, 3, 1)) << c.Range;
  }
}

TEST_F(ListExport, HeaderNamesTwiceAreFineWhenTheTemplateNamesNeither) {
  const std::string path = Folder + "/twice.csv";
  WriteTextFile(path, "Dup,Dup,Town\nA,B,C\n");
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--header"},
        std::vector<std::string>{"--header", "--line1", "{Town}", "--line2", "{1}"}}) {
    unlink(Printer.c_str());
    RunResult result = PrintList(path, options);
    EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
    const Record label = options.size() == 1 ? Record{"A", "B", "C"} : Record{"C", "A"};
    EXPECT_EQ(ReadFile(Printer), ModelSheet({label}, 1, 3, 1));
  }
}

TEST_F(ListExport, CutLinesAreCountedOnce) {
  const std::string path = Folder + "/long.csv";
  const std::string name(40, 'N');
  WriteTextFile(
      path, "Name,Town\n" + name + ",Town\nShort,\"Bristol\nBS1 " + std::string(40, 'x') + "\"\n");
  RunResult result =
      PrintList(path, {"--header", "--cut", "--line1", "{Name}", "--line2", "{Town}"});
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  EXPECT_EQ(result.Stderr, "stikwell: " + path + ": 2 label lines cut to 34 characters\n");
  EXPECT_EQ(ReadFile(Printer),
            ModelSheet({{name.substr(0, 34), "Town"},
                        {"Short", "Bristol", ("BS1 " + std::string(40, 'x')).substr(0, 34)}},
                       1, 3, 1));
  // Without a template too, and a line of blanks after the cut is left out like any trailing
  // blanks.
  const std::string text = Folder + "/long.txt";
  WriteTextFile(text, std::string(33, 'A') + "  tail\n");
  unlink(Printer.c_str());
  result = PrintList(text, {"--cut"});
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  EXPECT_EQ(result.Stderr, "stikwell: " + text + ": 1 label line cut to 34 characters\n");
  EXPECT_EQ(ReadFile(Printer), ModelSheet({{std::string(33, 'A')}}, 1, 3, 1));
}

TEST_F(ListExport, ErrorsNameTheFileAndLineAndNothingIsPrinted) {
  struct Case {
    const char* Name;
    std::string Bytes;  // of FILE, a .csv list
    std::vector<std::string> Options;
    int Status;
    std::string Messages;  // FILE stands for the list's path
  };
  const std::string long41 = std::string(41, 'L');
  const Case cases[] = {
      {"a header the template names is missing",
       "Name,Town\nA,B\n",
       {"--header", "--line1", "{Name}", "--line2", "{Phone}"},
       64,
       "FILE:1: no field named 'Phone' in the header (Name, Town)\nTry 'stikwell --help'.\n"},
      {"a header's control characters are shown escaped",
       "Na\x1b[2Jme,B\nx,y\n",
       {"--header", "--line1", "{Name}"},
       64,
       "FILE:1: no field named 'Name' in the header (Na\\x1b[2Jme, B)\nTry 'stikwell --help'.\n"},
      {"names without a header",
       "A,B\n",
       {"--line1", "{Name}"},
       64,
       "the template names fields ({Name}); that needs a CSV list with --header, else number "
       "them ({1})\nTry 'stikwell --help'.\n"},
      {"a lone brace in the template",
       "A,B\n",
       {"--line1", "{1}", "--line2", "50% {off"},
       64,
       "template line 2 '50% {off': '{' without '}' (write {{ for a brace)\nTry 'stikwell "
       "--help'.\n"},
      {"lines given without a reference",
       "A,B\n",
       {"--line1", "Fragile"},
       64,
       "--line1..--line5 with --list make a template: one of the form's lines needs a field "
       "reference such as {1} or {Name}\nTry 'stikwell --help'.\n"},
      {"a merged line too long",
       "Name\nA\n" + long41 + "\n",
       {"--header", "--line1", "To: {Name}"},
       65,
       "FILE:3: label line 1: 45 characters; a label line holds 34 (--cut cuts it)\n"},
      {"a template making six lines",
       "A,\"1\n2\n3\n4\n5\"\n",
       {"--line1", "{1}", "--line2", "{2}"},
       65,
       "FILE:1: the template makes 6 label lines of this record; a label holds 5\n"},
      {"fields with line breaks making six lines",
       "A,\"1\n2\n3\n4\n5\"\nB\n",
       {},
       65,
       "FILE:1: row of 6 lines (fields with line breaks); a label holds 5\n"},
      {"a byte Windows-1252 does not have",
       "Name\nA\nCaf\xE9 \x81\n",
       {"--encoding", "cp1252", "--charset", "cp437"},
       65,
       "FILE:3: column 6: byte 81h is not a character of cp1252\n"},
      {"Windows-1252 read as UTF-8",
       "Caf\xE9\n",
       {},
       65,
       "FILE:1: field 1: bytes that are not UTF-8 (the list must be UTF-8 or ASCII, or its "
       "--encoding given)\n"},
      {"a quoted field never closed",
       "A\n\"B,C\nD\n",
       {},
       65,
       "FILE:2: a quoted field not closed before the end of the list\n"},
      {"a control character in a merged field",
       "A\tB\n",
       {"--delimiter", ";", "--line1", "<{1}>"},
       65,
       "FILE:1: label line 1: control character 09h\n"},
      {"a range past the end",
       "A\nB\n",
       {"--records", "3-4"},
       64,
       "FILE: --records 3-4: the list has 2 records\nTry 'stikwell --help'.\n"},
      {"a single record past the end",
       "A\nB\n",
       {"--records", "3"},
       64,
       "FILE: --records 3: the list has 2 records\nTry 'stikwell --help'.\n"},
      {"a header name the template names twice",
       "Dup,Dup\nA,B\n",
       {"--header", "--line1", "{Dup}"},
       65,
       "FILE:1: the header names 'Dup' more than once (fields 1 and 2): the template cannot "
       "tell which it means\n"},
      {"a header name twice, once with a trailing blank",
       "Town,Name,Name \nA,B,C\n",
       {"--header", "--line1", "{Town}", "--line2", "{name}"},
       65,
       "FILE:1: the header names 'name' more than once (fields 2 and 3): the template cannot "
       "tell which it means\n"},
      {"UTF-16 with a lone surrogate cut off after the last line",
       std::string("A\0\n\0\x3D\xD8", 6),
       {"--encoding", "UTF-16LE"},
       65,
       "FILE:2: column 1: byte 3Dh is not a character of UTF-16LE\n"},
      {"UTF-16 with an odd last byte after the last line",
       std::string("A\0\n\0B", 5),
       {"--encoding", "UTF-16LE"},
       65,
       "FILE:2: column 1: byte 42h is not a character of UTF-16LE\n"},
      {"UTF-16 with an odd last byte on the last line",
       std::string("A\0B", 3),
       {"--encoding", "UTF-16LE"},
       65,
       "FILE:1: column 2: byte 42h is not a character of UTF-16LE\n"},
  };
  const std::string path = Folder + "/list.csv";
  for (const Case& c : cases) {
    WriteTextFile(path, c.Bytes);
    WriteTextFile(Printer, "OLD");
    RunResult result = PrintList(path, c.Options);
    EXPECT_EQ(result.ExitCode, c.Status) << c.Name;
    std::string expected = "stikwell: " + c.Messages;
    for (size_t at; (at = expected.find("FILE")) != std::string::npos;)
      expected.replace(at, 4, path);
    EXPECT_EQ(result.Stderr, expected) << c.Name;
    EXPECT_EQ(ReadFile(Printer), "OLD") << c.Name;
  }
}

TEST_F(ListExport, OptionsOfTheNewFeaturesAreCheckedBeforeReading) {
  struct Case {
    std::vector<std::string> Args;
    std::string Message;
  };
  const std::string list = Folder + "/missing.csv";
  const Case cases[] = {
      {{"-p", "-l", list, "--delimiter", "x"}, "--delimiter 'x': must be , ; | or tab"},
      {{"-p", "-l", list, "--tsv", "--delimiter", ";"},
       "--tsv and --delimiter cannot be used together"},
      {{"-p", "-l", list, "--encoding", "klingon"},
       "--encoding 'klingon': not an encoding iconv knows (iconv -l lists them)"},
      {{"-p", "-l", list, "--records", "0"},
       "--records '0': must be N, N- or N-M (records N, N to the last, N to M; from 1)"},
      {{"-p", "-l", list, "--records", "5-3"},
       "--records '5-3': must be N, N- or N-M (records N, N to the last, N to M; from 1)"},
      {{"-p", "--cut"}, "--cut needs --list"},
      {{"-p", "--records", "1"}, "--records needs --list"},
  };
  for (const Case& c : cases) {
    RunResult result = RunToEnd(PrintingTo(Printer, c.Args));
    EXPECT_EQ(result.ExitCode, 64) << c.Message;
    EXPECT_EQ(result.Stderr, "stikwell: " + c.Message + "\nTry 'stikwell --help'.\n");
  }
}

// The list is read once: its labels print as they were checked even when the file is rewritten
// while the sheet is still being printed into a FIFO.
TEST_F(ListExport, AListChangedWhileItPrintsCannotChangeTheLabels) {
  const std::string path = Folder + "/big.txt";
  const std::string fifo = Folder + "/printer";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string before;
  std::string after;
  std::vector<Record> records;
  for (int i = 0; i < 20000; ++i) {
    before += "Customer " + std::to_string(i) + "\nHigh Street\n\n";
    after += "Changed  " + std::to_string(i) + "\nHigh Street\n\n";
    records.push_back({"Customer " + std::to_string(i), "High Street"});
  }
  WriteTextFile(path, before);
  ProgramRun run(PrintingTo(fifo, {"--print", "--list", path}));
  const int reader = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::string sheet(1, '\0');
  ASSERT_EQ(read(reader, sheet.data(), 1), 1);  // the check is over once printing has begun
  WriteTextFile(path, after);
  char block[65536];
  for (ssize_t got; (got = read(reader, block, sizeof block)) > 0;) sheet.append(block, got);
  close(reader);
  RunResult result = run.Finish();
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  EXPECT_EQ(result.Stderr, "");
  EXPECT_TRUE(sheet == ModelSheet(records, 1, 1, 1));
}

}  // namespace
