// The printers file met by the real program: its faults stop a run before anything is touched,
// its ports print where and how it says (plain text or ZPL, to a file or a network printer), a
// ZPL printer's state answers the printer check, and STIKWELL_LPTn still wins.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/pty/e2e_support.h"
#include "support/pty/program_run.h"
#include "support/scratch_folder.h"
#include "support/socket_server.h"
#include "support/zpl_reader.h"

namespace {

class PrintersRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(Folder.empty()); }
  // A run of args with the printers file holding text given by --printers.
  RunResult RunWithPrinters(const std::string& text, std::vector<std::string> args,
                            std::vector<std::pair<std::string, std::string>> env = {}) {
    WriteTextFile(Printers, text);
    RunOptions options;
    options.Args = {"--printers", Printers};
    options.Args.insert(options.Args.end(), args.begin(), args.end());
    options.Env = std::move(env);
    return RunToEnd(options);
  }
  const ScratchFolder Scratch;
  const std::string Folder = Scratch.Path;
  const std::string Printers = Folder + "/printers.toml";
  const std::string Output = Folder + "/labels.prn";
};

TEST_F(PrintersRunTest, AFaultyOrMissingFileStopsTheRunBeforeAnythingIsTouched) {
  const std::string bad = "[LPT1]\ntarget = \"" + Output + "\"\nlanguage = \"zpl\"\n";
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--print"}, {"--test"}, {}}) {
    RunResult result = RunWithPrinters(bad, args);
    EXPECT_EQ(result.ExitCode, 65);
    EXPECT_EQ(result.Stderr, "stikwell: " + Printers + ":1: LPT1: stock: is required for zpl\n");
    EXPECT_EQ(access(Output.c_str(), F_OK), -1);
  }
  // The file of the user's configuration, read by the form without arguments: the same fault
  // comes before the terminal is looked for (which this run has none of: 1).
  ASSERT_EQ(system(("mkdir -p " + Folder + "/config/stikwell").c_str()), 0);
  WriteTextFile(Folder + "/config/stikwell/printers.toml", bad);
  RunOptions options;
  options.Env = {{"XDG_CONFIG_HOME", Folder + "/config"}};
  RunResult result = RunToEnd(options);
  EXPECT_EQ(result.ExitCode, 65);
  EXPECT_NE(result.Stderr.find("printers.toml:1: LPT1: stock: is required for zpl"),
            std::string::npos);
  options.Args = {"--printers", Folder + "/missing.toml", "--print"};
  result = RunToEnd(options);
  EXPECT_EQ(result.ExitCode, 66);
  EXPECT_EQ(result.Stderr, "stikwell: " + Folder + "/missing.toml: No such file or directory\n");
}

TEST_F(PrintersRunTest, ATextPortPrintsTheSheetToItsTargetUnlessTheVariableNamesAnother) {
  SocketServer printer(SocketServerMode::Take);
  const std::string file = "[LPT2]\ntarget = \"" + printer.Target + "\"\n";
  RunResult result = RunWithPrinters(file, {"--print", "-P", "lpt2", "-c", "3", "--line1", "ABC"});
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  // The check's connection carries the job.
  ASSERT_TRUE(printer.WaitForEnded(1));
  EXPECT_EQ(printer.Connections(), 1);
  EXPECT_EQ(printer.Received(), ExpectedSheet({{"ABC", "", "", "", ""}, 3, 1, 1}));
  result = RunWithPrinters(file, {"--test", "-P", "LPT2"}, {{"STIKWELL_LPT2", Output}});
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  EXPECT_EQ(ReadFile(Output).size(), 181u);
  EXPECT_EQ(printer.Received().size(), ExpectedSheet({{"ABC", "", "", "", ""}, 3, 1, 1}).size());
}

TEST_F(PrintersRunTest, ANetworkPrinterThatRefusesIsNotReadyAndFailsWithItsReason) {
  const std::string refusing = RefusingSocketTarget();
  RunResult result = RunWithPrinters("[LPT1]\ntarget = \"" + refusing + "\"\n", {"--print"});
  EXPECT_EQ(result.ExitCode, 75);
  // The form's text, then which printer and why.
  EXPECT_EQ(result.Stderr,
            "stikwell: Print not ready.\nstikwell: " + refusing + ": Connection refused\n");
  // Named by the variable, the check is the same.
  RunOptions options = PrintingTo(refusing, {"--test"});
  result = RunToEnd(options);
  EXPECT_EQ(result.ExitCode, 75);
  EXPECT_EQ(result.Stderr,
            "stikwell: Print not ready.\nstikwell: " + refusing + ": Connection refused\n");
}

// Mistakes of the setup are named before anything is printed, never retried as a printer that is
// not ready: a socket target the variable gives that names no printer (the port out of range
// once printed to another port) is 65. What may be a mistake is said and the run goes on: a
// path that reads as HOST:PORT is printed to as the file of that name; a HOME that cannot be
// looked into leaves the default printers file out.
TEST_F(PrintersRunTest, SetupMistakesAreNamedBeforeAnythingIsPrinted) {
  RunOptions options = PrintingTo("socket://127.0.0.1:84651", {"--print", "--line1", "x"});
  RunResult result = RunToEnd(options);
  EXPECT_EQ(result.ExitCode, 65);
  EXPECT_EQ(result.Stderr,
            "stikwell: STIKWELL_LPT1: 'socket://127.0.0.1:84651': the port must be a number from "
            "1 to 65535\n");

  options = PrintingTo("127.0.0.1:9100", {"--print", "--line1", "x"});
  options.WorkingDirectory = Folder;
  result = RunToEnd(options);
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  EXPECT_EQ(result.Stderr,
            "stikwell: warning: STIKWELL_LPT1: '127.0.0.1:9100' is written to a file of that "
            "name; a printer at that address is socket://127.0.0.1:9100\n");
  EXPECT_EQ(ReadFile(Folder + "/127.0.0.1:9100"), ExpectedSheet({{"x", "", "", "", ""}, 1, 1, 1}));

  WriteTextFile(Folder + "/not-a-folder", "");
  options = PrintingTo(Output, {"--print", "--line1", "x"});
  options.Env.push_back({"HOME", Folder + "/not-a-folder"});
  options.Env.push_back({"XDG_CONFIG_HOME", ""});
  result = RunToEnd(options);
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  EXPECT_EQ(result.Stderr, "stikwell: warning: " + Folder +
                               "/not-a-folder/.config/stikwell/printers.toml: Not a directory; "
                               "going on without it\n");
  EXPECT_EQ(ReadFile(Output), ExpectedSheet({{"x", "", "", "", ""}, 1, 1, 1}));
  // Named with --printers, the same place is the user's own choice: it cannot be read (66).
  options.Args = {"--printers", Folder + "/not-a-folder/printers.toml", "--print"};
  result = RunToEnd(options);
  EXPECT_EQ(result.ExitCode, 66) << result.Stderr;
}

TEST_F(PrintersRunTest, AZplPortPrintsOneFormatPerDistinctRow) {
  const std::string file =
      "[LPT1]\ntarget = \"" + Output + "\"\nlanguage = \"zpl\"\nstock = \"50x25mm\"\ndpi = 203\n";
  RunResult result =
      RunWithPrinters(file, {"--print", "-c", "3", "-s", "2", "-n", "99999", "--line1", "A^B"});
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  ZplReading reading = ReadZpl(ReadFile(Output));
  ASSERT_EQ(reading.Error, "");
  ASSERT_EQ(reading.Formats.size(), 1u);
  EXPECT_EQ(reading.Formats[0].Copies, 99999);
  EXPECT_EQ(reading.Formats[0].PrintWidth, 4 * 400 + 3 * 16);
  ASSERT_EQ(reading.Formats[0].Fields.size(), 3u);
  EXPECT_EQ(reading.Formats[0].Fields[0].Text, "A^B");

  unlink(Output.c_str());
  result = RunWithPrinters(file, {"--test", "-c", "3"});
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  reading = ReadZpl(ReadFile(Output));
  ASSERT_EQ(reading.Formats.size(), 1u);
  EXPECT_EQ(reading.Formats[0].PrintWidth, 400);
  EXPECT_EQ(reading.Formats[0].Fields.size(), 5u);
}

TEST_F(PrintersRunTest, AListPrintsItsAccentsOnAZplPortAsUtf8) {
  const std::string list = Folder + "/list.txt";
  WriteTextFile(list, "Zoë Ångström\nRue de l'Église\n\nJo ^ Bloggs\n");
  const std::string file =
      "[LPT1]\ntarget = \"" + Output + "\"\nlanguage = \"zpl\"\nstock = \"dymo-30252\"\n";
  RunResult result = RunWithPrinters(file, {"--print", "--list", list});
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  ZplReading reading = ReadZpl(ReadFile(Output));
  ASSERT_EQ(reading.Error, "");
  ASSERT_EQ(reading.Formats.size(), 2u);
  ASSERT_EQ(reading.Formats[0].Fields.size(), 2u);
  EXPECT_EQ(reading.Formats[0].Fields[0].Text, "Zoë Ångström");
  EXPECT_EQ(reading.Formats[0].Fields[1].Text, "Rue de l'Église");
  EXPECT_EQ(reading.Formats[1].Fields[0].Text, "Jo ^ Bloggs");
}

// The README's spreadsheet example as written: a Windows-1252 export with a euro sign, its columns
// picked by name, on a zpl port.
TEST_F(PrintersRunTest, TheSpreadsheetExamplePrintsOnAZplPortAsWritten) {
  const std::string list = Folder + "/contacts.csv";
  WriteTextFile(list,
                "First Name;Last Name;Company;Street;Street 2;Zip;City;Phone\n"
                "Ren\xE9;M\xFCller;Caf\xE9 \x80 5;Hauptstr. 1;;8000;Z\xFCrich;+41 1\n");
  const std::string file =
      "[LPT1]\ntarget = \"" + Output + "\"\nlanguage = \"zpl\"\nstock = \"zebra-4x1\"\n";
  RunResult result = RunWithPrinters(
      file, {"--print", "--list", list, "--header", "--encoding", "cp1252", "--columns", "3",
             "--line1", "{First Name} {Last Name}", "--line2", "{Company}", "--line3", "{Street}",
             "--line4", "{Street 2}", "--line5", "{Zip} {City}"});
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  ZplReading reading = ReadZpl(ReadFile(Output));
  ASSERT_EQ(reading.Error, "");
  std::vector<std::string> texts;
  for (const auto& format : reading.Formats) {
    for (const auto& field : format.Fields) texts.push_back(field.Text);
  }
  EXPECT_EQ(texts,
            (std::vector<std::string>{"René Müller", "Café € 5", "Hauptstr. 1", "8000 Zürich"}));
}

// Characters code page 437 lacks, a line of 34 two-byte characters, and the ^FH escapes among
// them: a zpl port prints them as they are; a text port refuses them as ever.
TEST_F(PrintersRunTest, AListsUtf8ReachesAZplPortAsItIsAndATextPortRefusesIt) {
  const std::string list = Folder + "/list.txt";
  std::string widest;
  for (int i = 0; i < 34; ++i) widest += "\u0142";  // ł
  WriteTextFile(list,
                "\u0141\u00F3d\u017A \u0160 ^5 \u20AC ~\u03A9_\n\u65E5\u672C\n" + widest + "\n");
  const std::string zpl =
      "[LPT1]\ntarget = \"" + Output + "\"\nlanguage = \"zpl\"\nstock = \"dymo-30252\"\n";
  RunResult result = RunWithPrinters(zpl, {"--print", "--list", list});
  ASSERT_EQ(result.ExitCode, 0) << result.Stderr;
  const std::string stream = ReadFile(Output);
  ZplReading reading = ReadZpl(stream);
  ASSERT_EQ(reading.Error, "");
  ASSERT_EQ(reading.Formats.size(), 1u);
  EXPECT_TRUE(reading.Formats[0].Utf8);
  ASSERT_EQ(reading.Formats[0].Fields.size(), 3u);
  EXPECT_EQ(reading.Formats[0].Fields[0].Text, "\u0141\u00F3d\u017A \u0160 ^5 \u20AC ~\u03A9_");
  EXPECT_EQ(reading.Formats[0].Fields[1].Text, "\u65E5\u672C");
  EXPECT_EQ(reading.Formats[0].Fields[2].Text, widest);
  EXPECT_NE(stream.find("^FD\u0141\u00F3d\u017A \u0160 _5E5 \u20AC _7E\u03A9_5F^FS"),
            std::string::npos);

  const std::string text = "[LPT1]\ntarget = \"" + Output + "\"\n";
  for (const std::string& port : {text, text + "charset = \"cp437\"\n"}) {
    unlink(Output.c_str());
    result = RunWithPrinters(port, {"--print", "--list", list});
    EXPECT_EQ(result.ExitCode, 65) << port;
    EXPECT_NE(result.Stderr.find(":1: character U+0141"), std::string::npos) << result.Stderr;
    EXPECT_EQ(access(Output.c_str(), F_OK), -1) << port;
  }
}

// What a zpl port still refuses: a 35th character, and characters that would act on the printer
// or take no place of their own, each named without being shown.
TEST_F(PrintersRunTest, AZplPortRefusesTooLongLinesAndControlsInAList) {
  const std::string zpl =
      "[LPT1]\ntarget = \"" + Output + "\"\nlanguage = \"zpl\"\nstock = \"dymo-30252\"\n";
  std::string longest;
  for (int i = 0; i < 35; ++i) longest += "\u0142";
  const struct {
    std::string Line;
    std::string Message;
  } cases[] = {
      {longest, "list.txt:1: line of 35 characters; a label line holds 34"},
      {"a\u202Eb", "list.txt:1: character U+202E is a bidirectional or line control"},
      {"a\u0085b", "list.txt:1: control character 85h"},
      {"e\u0301", "list.txt:1: character U+0301 takes no place of its own"},
      {"a\u200Bb", "list.txt:1: character U+200B takes no place of its own"},
      {"a\x1B[2Jb", "list.txt:1: control character 1Bh"},
  };
  const std::string list = Folder + "/list.txt";
  for (const auto& row : cases) {
    WriteTextFile(list, row.Line + "\n");
    const RunResult result = RunWithPrinters(zpl, {"--print", "--list", list});
    EXPECT_EQ(result.ExitCode, 65) << row.Message;
    EXPECT_NE(result.Stderr.find(row.Message), std::string::npos) << result.Stderr;
    EXPECT_EQ(access(Output.c_str(), F_OK), -1) << row.Message;
  }
}

TEST_F(PrintersRunTest, ATextPortsCharsetIsTheDefaultOfItsLists) {
  const std::string list = Folder + "/list.txt";
  WriteTextFile(list, "Caf\xC3\xA9\n");
  const std::string port = "[LPT1]\ntarget = \"" + Output + "\"\n";
  RunResult result = RunWithPrinters(port, {"--print", "--list", list});
  EXPECT_EQ(result.ExitCode, 65);
  result = RunWithPrinters(port + "charset = \"cp437\"\n", {"--print", "--list", list});
  EXPECT_EQ(result.ExitCode, 0) << result.Stderr;
  EXPECT_EQ(ReadFile(Output).substr(0, 5), "Caf\x82 ");
  unlink(Output.c_str());
  result = RunWithPrinters(port + "charset = \"cp437\"\n",
                           {"--print", "--list", list, "--charset", "ascii"});
  EXPECT_EQ(result.ExitCode, 65);
}

TEST_F(PrintersRunTest, AZplPrintersStateAnswersThePrinterCheck) {
  struct Case {
    std::string Answer;
    int Status;
    const char* Message;
    const char* Reason;  // what follows the message after the target
  };
  const Case cases[] = {
      {ZplStatusAnswer('1', '0', '0'), 75, "stikwell: Printer is out of labels or papers.\n",
       "the printer reports paper out"},
      {ZplStatusAnswer('0', '1', '0'), 75, "stikwell: Print not ready.\n",
       "the printer reports paused"},
      {ZplStatusAnswer('0', '0', '1'), 75, "stikwell: Print not ready.\n",
       "the printer reports head open"},
      {ZplStatusAnswer('1', '1', '0', '1'), 75, "stikwell: Print not ready.\n",
       "the printer reports paper out, paused, ribbon out"},
      {ZplStatusAnswer('0', '0', '0'), 0, "", ""},
  };
  for (const Case& row : cases) {
    SocketServer printer(SocketServerMode::Take, row.Answer);
    RunResult result = RunWithPrinters(
        "[LPT1]\ntarget = \"" + printer.Target + "\"\nlanguage = \"zpl\"\nstock = \"zebra-4x1\"\n",
        {"--print", "--line1", "x"});
    EXPECT_EQ(result.ExitCode, row.Status);
    const std::string reason =
        row.Status != 0 ? "stikwell: " + printer.Target + ": " + row.Reason + "\n" : "";
    EXPECT_EQ(result.Stderr, row.Message + reason);
    // The check asks once, and the job goes on the connection that asked: one connection
    // whatever the printer answered, ~HS once, and the format after it when it was ready.
    ASSERT_TRUE(printer.WaitForEnded(1));
    EXPECT_EQ(printer.Connections(), 1);
    const std::string received = printer.Received();
    EXPECT_EQ(received.substr(0, 3), "~HS");
    EXPECT_EQ(received.find("~HS", 3), std::string::npos);
    EXPECT_EQ(received.find("^XA") != std::string::npos, row.Status == 0);
  }
}

// A signal that ends a ZPL job on a network printer sends ~JA after what was sent, so the printer
// drops the formats it holds; the rest of the job never goes out.
TEST_F(PrintersRunTest, ASignalEndingAZplJobCancelsItOnThePrinter) {
  const std::string list = Folder + "/list.txt";
  {
    std::ofstream file(list);
    for (int i = 1; i <= 100000; ++i) file << "Customer " << i << "\n" << i << " High Street\n\n";
  }
  SocketServer printer(SocketServerMode::Slow);
  WriteTextFile(Printers, "[LPT1]\ntarget = \"" + printer.Target +
                              "\"\nlanguage = \"zpl\"\nstock = \"50x25mm\"\n");
  RunOptions options;
  options.Args = {"--printers", Printers, "--print", "-c3", "--list", list};
  ProgramRun run(options);
  ASSERT_TRUE(printer.WaitForBytes(20000)) << "the job did not start";
  kill(run.Pid(), SIGINT);
  RunResult result = run.Finish();
  EXPECT_EQ(result.ExitCode, 128 + SIGINT);
  ASSERT_TRUE(printer.WaitForEnded(1));  // the check's connection, which carried the job
  const std::string received = printer.Received();
  ASSERT_GE(received.size(), 3u);
  EXPECT_EQ(received.substr(received.size() - 3), "~JA");
  EXPECT_EQ(received.find("Customer 100000"), std::string::npos) << "the job ran to its end";
}

}  // namespace
