// A label printer from the printers file met by the form on a pseudo-terminal: T and P print
// ZPL on the port's stock, and a ZPL or TSPL printer that reports paper out or not ready, or a pdf
// port that cannot draw, answers P on the status line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/pty/e2e_support.h"
#include "support/pty/program_run.h"
#include "support/pty/pty_session.h"
#include "support/socket_server.h"
#include "support/zpl_reader.h"

namespace {

using LabelPrinterTest = ScratchFolderTest;

// The form with the printers file holding text, started with --printers.
PtyOptions WithPrinters(const std::string& folder, const std::string& text) {
  const std::string printers = folder + "/printers.toml";
  WriteTextFile(printers, text);
  PtyOptions options;
  options.Args = {"--printers", printers};
  return options;
}

TEST_F(LabelPrinterTest, TheFormPrintsZplOnTheStockOfTheFile) {
  const std::string output = Folder + "/labels.zpl";
  PtySession session(WithPrinters(
      Folder, "[LPT1]\ntarget = \"" + output + "\"\nlanguage = \"zpl\"\nstock = \"zebra-4x1\"\n"));
  ASSERT_TRUE(session.WaitForText("Q. Quit and exit to DOS", GuardMs));
  session.Send("1ACME ^ Ltd\r8500\r");
  ASSERT_TRUE(
      WaitUntil(session, [&] { return session.Row(13).find("[500") != std::string::npos; }));
  session.Send("p");
  ASSERT_TRUE(
      WaitUntil(session, [&] { return ReadFile(output).find("^XZ") != std::string::npos; }));
  session.Send("t");
  ASSERT_TRUE(WaitUntil(session, [&] {
    const std::string printed = ReadFile(output);
    return printed.find("^XZ") != printed.rfind("^XZ");
  }));
  session.Send("q");
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  EXPECT_EQ(session.ExitCode(), 0);
  ZplReading reading = ReadZpl(ReadFile(output));
  ASSERT_EQ(reading.Error, "");
  ASSERT_EQ(reading.Formats.size(), 2u);
  EXPECT_EQ(reading.Formats[0].Copies, 500);
  EXPECT_EQ(reading.Formats[0].PrintWidth, 812);
  ASSERT_EQ(reading.Formats[0].Fields.size(), 1u);
  EXPECT_EQ(reading.Formats[0].Fields[0].Text, "ACME ^ Ltd");
  EXPECT_EQ(reading.Formats[1].Fields.size(), 5u);  // the test label
}

TEST_F(LabelPrinterTest, AZplPrinterOutOfPaperIsToldOnTheStatusLine) {
  const std::string paperOut =
      "\x02"
      "030,1,0,1245,000,0,0,0,000,0,0,0\x03\r\n\x02"
      "001,0,0,0,0,2,4,0,00000000,1,000\x03\r\n\x02"
      "1234,0\x03\r\n";
  SocketServer printer(SocketServerMode::Take, paperOut);
  PtySession session(WithPrinters(Folder, "[LPT1]\ntarget = \"" + printer.Target +
                                              "\"\nlanguage = \"zpl\"\nstock = \"zebra-4x1\"\n"));
  ASSERT_TRUE(session.WaitForText("Q. Quit and exit to DOS", GuardMs));
  session.Send("p");
  ASSERT_TRUE(session.WaitForText("Printer is out of labels or papers.", GuardMs));
  session.Send("q");
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  EXPECT_EQ(session.ExitCode(), 0);
  EXPECT_EQ(printer.Received().find("^XA"), std::string::npos);
}

// A TSPL printer's one status byte, answered to <ESC>!?: out of paper alone gives the paper
// message; paused and out of paper is not ready. Nothing is printed either way.
TEST_F(LabelPrinterTest, ATsplPrinterTellsItsStateOnTheStatusLine) {
  struct Case {
    std::string Answer;
    const char* Message;
  };
  const Case cases[] = {{"\x04", "Printer is out of labels or papers."},
                        {"\x14", "Print not ready."}};
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Message);
    SocketServer printer(SocketServerMode::Take, row.Answer, "\x1b!?");
    PtySession session(
        WithPrinters(Folder, "[LPT1]\ntarget = \"" + printer.Target +
                                 "\"\nlanguage = \"tspl\"\nstock = \"zebra-4x6\"\n"));
    ASSERT_TRUE(session.WaitForText("Q. Quit and exit to DOS", GuardMs));
    session.Send("p");
    ASSERT_TRUE(session.WaitForText(row.Message, GuardMs));
    session.Send("q");
    ASSERT_TRUE(session.WaitForExit(GuardMs));
    EXPECT_EQ(session.ExitCode(), 0);
    EXPECT_EQ(printer.Received().find("SIZE"), std::string::npos);
    EXPECT_NE(printer.Received().find("\x1b!?"), std::string::npos);
  }
}

}  // namespace

// A pdf port whose font cannot draw the labels is not ready on the form: P and T answer on the
// status line, nothing is printed, and the form goes on (never the printer's write fault).
TEST_F(LabelPrinterTest, APdfPortWithoutItsFontIsNotReadyOnTheForm) {
  const std::string output = Folder + "/labels.pdf";
  PtySession session(WithPrinters(Folder, "[LPT1]\ntarget = \"" + output +
                                              "\"\nlanguage = \"pdf\"\nstock = \"zebra-4x1\"\n"
                                              "font = \"DejaVu Serif\"\n"));
  ASSERT_TRUE(session.WaitForText("Q. Quit and exit to DOS", GuardMs));
  for (const char* key : {"p", "t"}) {
    SCOPED_TRACE(key);
    session.Send(key);
    ASSERT_TRUE(session.WaitForText("Print not ready.", GuardMs));
    session.Send("81\r");  // entering a number clears the status line
    ASSERT_TRUE(WaitUntil(
        session, [&] { return session.Row(22).find("Print not ready.") == std::string::npos; }));
  }
  session.Send("q");
  ASSERT_TRUE(session.WaitForExit(GuardMs));
  EXPECT_EQ(session.ExitCode(), 0);
  EXPECT_NE(access(output.c_str(), F_OK), 0);
}
