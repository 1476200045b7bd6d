// Printers files: every fault named with its line and key and status 65, an unreadable file 66;
// the values and defaults of every key; where the file is looked for.

#include "files/printers_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/pty/program_run.h"
#include "support/scratch_folder.h"

namespace {

class PrintersFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(Scratch.Path.empty()); }
  // The reading of a printers file holding text.
  PrintersFileRead Read(const std::string& text) {
    WriteTextFile(File, text);
    return ReadPrintersFile(File);
  }
  const ScratchFolder Scratch;
  const std::string File = Scratch.Path + "/printers.toml";
};

TEST_F(PrintersFileTest, FaultsAreNamedWithTheirLineAndKeyAndStatus65) {
  struct Case {
    std::string Text;
    std::string Message;  // after "FILE:"
  };
  const Case cases[] = {
      {"[LPT4]\ntarget = \"x\"\n", "1: unknown key 'LPT4' (the tables are LPT1, LPT2 and LPT3)"},
      {"LPT1 = \"/dev/lp0\"\n", "1: LPT1: must be a table"},
      {"[LPT1]\nlanguage = \"zpl\"\nstock = \"zebra-4x1\"\n", "1: LPT1: target: is required"},
      {"[LPT1]\ntarget = 5\n", "2: LPT1: target: must be a string"},
      {"[LPT1]\ntarget = \"\"\n", "2: LPT1: target: must be a text without control characters"},
      {"[LPT1]\ntarget = \"a\\u001bb\"\n",
       "2: LPT1: target: must be a text without control characters"},
      {"[LPT2]\ntarget = \"x\"\ncolour = 1\n", "3: LPT2: unknown key 'colour'"},
      {"[LPT1]\ntarget = \"x\"\nlanguage = \"escp\"\n",
       "3: LPT1: language: must be text, zpl, pdf, tspl or epl"},
      {"[LPT1]\ntarget = \"x\"\nlanguage = \"zpl\"\n", "1: LPT1: stock: is required for zpl"},
      {"[LPT1]\ntarget = \"x\"\nlanguage = \"zpl\"\nstock = \"avery-l7160\"\n",
       "4: LPT1: stock: zpl prints on roll stock"},
      {"[LPT1]\ntarget = \"x\"\nstock = \"dymo-30252\"\n",
       "3: LPT1: stock: text prints on continuous stock"},
      {"[LPT1]\ntarget = \"x\"\nlanguage = \"zpl\"\nstock = \"89x28\"\n",
       "4: LPT1: stock: '89x28' is not a stock name or a size such as 89x28mm or 4x1in; did you "
       "mean 89x28mm?"},
      // A stock name the table does not have: its nearest name, else all of them.
      {"[LPT1]\ntarget = \"x\"\nlanguage = \"pdf\"\nstock = \"L7160\"\n",
       "4: LPT1: stock: 'L7160' is not a stock name or a size such as 89x28mm or 4x1in; did you "
       "mean avery-l7160?"},
      {"[LPT1]\ntarget = \"x\"\nlanguage = \"pdf\"\nstock = \"Dymo 30252\"\n",
       "4: LPT1: stock: 'Dymo 30252' is not a stock name or a size such as 89x28mm or 4x1in; did "
       "you mean dymo-30252?"},
      {"[LPT1]\ntarget = \"x\"\nlanguage = \"pdf\"\nstock = \"label\"\n",
       "4: LPT1: stock: 'label' is not a stock name or a size such as 89x28mm or 4x1in; the stock "
       "names are continuous, dymo-30252, "},
      {"[LPT1]\ntarget = \"x\"\nlanguage = \"zpl\"\nstock = \"4x1in\"\ndpi = 200\n",
       "5: LPT1: dpi: must be 152, 203, 300 or 600"},
      {"[LPT1]\ntarget = \"x\"\nlanguage = \"zpl\"\nstock = \"4x1in\"\ngap = -1\n",
       "5: LPT1: gap: must be a number of mm from 0 to 100"},
      {"[LPT1]\ntarget = \"x\"\nlanguage = \"zpl\"\nstock = \"4x1in\"\noffset = [1]\n",
       "5: LPT1: offset: must be [right, down] in mm, each from -100 to 100"},
      {"[LPT1]\ntarget = \"x\"\nlanguage = \"zpl\"\nstock = \"4x1in\"\noffset = [1, \"2\"]\n",
       "5: LPT1: offset: must be [right, down] in mm, each from -100 to 100"},
      {"[LPT1]\ntarget = \"x\"\ndpi = 203\n", "3: LPT1: dpi: only for zpl, tspl and epl printers"},
      {"[LPT1]\ntarget = \"x\"\nlanguage = \"tspl\"\nstock = \"zebra-4x6\"\ndpi = 152\n",
       "5: LPT1: dpi: must be 203 or 300"},
      {"[LPT1]\ntarget = \"x\"\nlanguage = \"tspl\"\n", "1: LPT1: stock: is required for tspl"},
      {"[LPT1]\ntarget = \"x\"\nlanguage = \"epl\"\nstock = \"zebra-4x2\"\ndpi = 600\n",
       "5: LPT1: dpi: must be 203 or 300"},
      {"[LPT1]\ntarget = \"x\"\nlanguage = \"epl\"\nstock = \"zebra-4x2\"\nfont = \"Mono\"\n",
       "5: LPT1: font: only for pdf printers"},
      {"[LPT1]\ntarget = \"x\"\nlanguage = \"tspl\"\nstock = \"avery-5160\"\n",
       "4: LPT1: stock: tspl prints on roll stock"},
      {"[LPT1]\ntarget = \"x\"\nlanguage = \"zpl\"\nstock = \"4x1in\"\ncharset = \"cp437\"\n",
       "5: LPT1: charset: only for text printers"},
      {"[LPT1]\ntarget = \"x\"\ncharset = \"latin1\"\n",
       "3: LPT1: charset: must be ascii or cp437"},
      {"[LPT1]\ntarget = \"x\"\nfont = \"Mono\"\n", "3: LPT1: font: only for pdf printers"},
      {"[LPT3]\ntarget = \"cups:dymo\"\nlanguage = \"pdf\"\nstock = \"continuous\"\n",
       "4: LPT3: stock: pdf prints on roll or sheet stock"},
      {"[LPT1]\ntarget = \"x\"\n[lpt1]\ntarget = \"y\"\n", "3: LPT1: given twice"},
      {"[LPT1]\ntarget = \"x\"\n\"\\u001b[2J\" = 1\n", "3: LPT1: unknown key '?[2J'"},
      {"[LPT1]\ntarget = \n", "2: "},  // toml++'s own text follows
      // A socket target that names no printer is told as the file is read, not at the print.
      {"[LPT2]\n\ntarget = \"socket://\"\n",
       "3: LPT2: target: no host is given: socket://HOST[:PORT]"},
      {"[LPT2]\ntarget = \"socket://10.0.0.7:84651\"\n",
       "2: LPT2: target: the port must be a number from 1 to 65535"},
      {"[LPT2]\ntarget = \"socket://10.0.0.7:9100/raw\"\n",
       "2: LPT2: target: nothing may follow the host and port: socket://HOST[:PORT]"},
      {"[LPT2]\ntarget = \"socket://[fe80::1:9100\"\n",
       "2: LPT2: target: the address in brackets is not an IPv6 address"},
  };
  for (const Case& row : cases) {
    PrintersFileRead read = Read(row.Text);
    EXPECT_EQ(read.Error.Status, 65) << row.Text;
    ASSERT_EQ(read.Error.Reasons.size(), 1u) << row.Text;
    EXPECT_EQ(read.Error.Reasons[0].substr(0, File.size() + 1 + row.Message.size()),
              File + ":" + row.Message)
        << row.Text;
    EXPECT_TRUE(read.Ports.empty());
  }
}

TEST_F(PrintersFileTest, EveryKeyTakesItsValueAndTheRestTheirDefaults) {
  PrintersFileRead read = Read(
      "# Stikwell printers\n"
      "[LPT1]\ntarget = \"/dev/usb/lp0\"\n"
      "[LPT2]\ntarget = \"socket://10.0.0.7:9100\"\nlanguage = \"zpl\"\nstock = \"89x28mm\"\n"
      "dpi = 300\ngap = 3.5\noffset = [1.0, -0.5]\n"
      "[lpt3]\ntarget = \"|lp -d labels -o raw\"\ncharset = \"cp437\"\nstock = \"continuous\"\n");
  ASSERT_FALSE(read.Error.Failed()) << read.Error.Reasons.front();
  ASSERT_EQ(read.Ports.size(), 3u);
  const PrinterPortEntry& text = read.Ports[0];
  EXPECT_EQ(text.Port, 1);
  EXPECT_EQ(text.Target, "/dev/usb/lp0");
  EXPECT_STREQ(text.Language->Name, "text");
  EXPECT_STREQ(text.Settings.Paper.Name, "continuous");
  EXPECT_FALSE(text.Settings.Cp437);
  const PrinterPortEntry& zpl = read.Ports[1];
  EXPECT_EQ(zpl.Port, 2);
  EXPECT_STREQ(zpl.Language->Name, "zpl");
  EXPECT_EQ(zpl.Settings.Paper.Kind, StockKind::Roll);
  EXPECT_DOUBLE_EQ(zpl.Settings.Paper.LabelWidthMm, 89);
  EXPECT_EQ(zpl.Settings.Dpi, 300);
  EXPECT_DOUBLE_EQ(zpl.Settings.GapMm, 3.5);
  EXPECT_DOUBLE_EQ(zpl.Settings.OffsetRightMm, 1.0);
  EXPECT_DOUBLE_EQ(zpl.Settings.OffsetDownMm, -0.5);
  EXPECT_EQ(read.Ports[2].Port, 3);
  EXPECT_TRUE(read.Ports[2].Settings.Cp437);

  read = Read("[LPT1]\ntarget = \"socket://zebra\"\nlanguage = \"zpl\"\nstock = \"zebra-4x1\"\n");
  ASSERT_EQ(read.Ports.size(), 1u);
  EXPECT_EQ(read.Ports[0].Settings.Dpi, 203);
  EXPECT_DOUBLE_EQ(read.Ports[0].Settings.GapMm, 2);
  EXPECT_DOUBLE_EQ(read.Ports[0].Settings.OffsetRightMm, 0);

  read = Read(
      "[LPT3]\ntarget = \"cups:office\"\nlanguage = \"pdf\"\nstock = \"avery-l7160\"\n"
      "font = \"DejaVu Sans Mono\"\n");
  ASSERT_EQ(read.Ports.size(), 1u);
  EXPECT_STREQ(read.Ports[0].Language->Name, "pdf");
  EXPECT_EQ(read.Ports[0].Settings.Paper.Kind, StockKind::Sheet);
  EXPECT_STREQ(read.Ports[0].Settings.Font, "DejaVu Sans Mono");
}

TEST_F(PrintersFileTest, EachPortsLanguageSaysWhatAListsCharactersBecome) {
  WriteTextFile(File,
                "[LPT1]\ntarget = \"/dev/null\"\ncharset = \"cp437\"\n"
                "[LPT2]\ntarget = \"/dev/null\"\nlanguage = \"zpl\"\nstock = \"zebra-4x1\"\n"
                "[LPT3]\ntarget = \"/dev/null\"\nlanguage = \"tspl\"\nstock = \"zebra-4x6\"\n");
  ASSERT_FALSE(LoadPrinters(File).Failed());
  EXPECT_EQ(PortListCharset(1), ListCharset::Cp437);
  EXPECT_EQ(PortListCharset(2), ListCharset::Utf8);
  EXPECT_EQ(PortListCharset(3), ListCharset::Cp437);  // the built-in fonts' code page
  WriteTextFile(File,
                "[LPT2]\ntarget = \"/dev/null\"\nlanguage = \"epl\"\nstock = \"zebra-4x6\"\n");
  ASSERT_FALSE(LoadPrinters(File).Failed());
  EXPECT_EQ(PortListCharset(2), ListCharset::Cp437);
  WriteTextFile(File, "[LPT1]\ntarget = \"/dev/null\"\n");
  ASSERT_FALSE(LoadPrinters(File).Failed());
  EXPECT_EQ(PortListCharset(1), ListCharset::Ascii);
}

// A target that is a path reading as HOST:PORT is a file of that name, as every path is, with a
// warning that names the socket target meant.
TEST_F(PrintersFileTest, APathThatReadsAsAnAddressIsAFileWithAWarning) {
  PrintersFileRead read =
      Read("[LPT1]\n\ntarget = \"10.0.0.7:9100\"\n[LPT2]\ntarget = \"a:b:9\"\n");
  ASSERT_FALSE(read.Error.Failed());
  ASSERT_EQ(read.Ports.size(), 2u);
  EXPECT_EQ(read.Ports[0].Target, "10.0.0.7:9100");
  ASSERT_EQ(read.Warnings.size(), 1u);
  EXPECT_EQ(read.Warnings[0], "warning: " + File +
                                  ":3: LPT1: target: '10.0.0.7:9100' is written to a file of that "
                                  "name; a printer at that address is socket://10.0.0.7:9100");
}

TEST_F(PrintersFileTest, AFileThatCannotBeReadIsStatus66) {
  PrintersFileRead read = ReadPrintersFile(Scratch.Path + "/missing.toml");
  EXPECT_EQ(read.Error.Status, 66);
  ASSERT_EQ(read.Error.Reasons.size(), 1u);
  EXPECT_EQ(read.Error.Reasons[0], Scratch.Path + "/missing.toml: No such file or directory");
  read = ReadPrintersFile(Scratch.Path);
  EXPECT_EQ(read.Error.Status, 66);
}

TEST_F(PrintersFileTest, TheFileIsLookedForInTheUsersThenTheSystemsConfiguration) {
  const std::string home = Scratch.Path + "/home";
  const std::string config = Scratch.Path + "/config";
  ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((home + "/.config").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((home + "/.config/stikwell").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(config.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((config + "/stikwell").c_str(), 0700), 0);
  WriteTextFile(home + "/.config/stikwell/printers.toml", "");
  WriteTextFile(config + "/stikwell/printers.toml", "");
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(FindPrintersFile(std::string("given.toml")), "given.toml");
  EXPECT_EQ(FindPrintersFile(std::nullopt), config + "/stikwell/printers.toml");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not an absolute path: ignored
  EXPECT_EQ(FindPrintersFile(std::nullopt), home + "/.config/stikwell/printers.toml");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(FindPrintersFile(std::nullopt), home + "/.config/stikwell/printers.toml");
  setenv("HOME", Scratch.Path.c_str(), 1);
  struct stat info {};
  const bool system = stat("/etc/stikwell/printers.toml", &info) == 0;
  EXPECT_EQ(FindPrintersFile(std::nullopt).value_or(""),
            system ? "/etc/stikwell/printers.toml" : "");
  // A default place that cannot be looked into (a file where a folder should be) is passed over
  // with a warning; the place given is read whatever it is.
  setenv("HOME", (home + "/.config/stikwell/printers.toml").c_str(), 1);
  std::vector<std::string> warnings;
  EXPECT_EQ(FindPrintersFile(std::nullopt, &warnings).value_or(""),
            system ? "/etc/stikwell/printers.toml" : "");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "warning: " + home +
                             "/.config/stikwell/printers.toml/.config/stikwell/printers.toml: Not "
                             "a directory; going on without it");
  unsetenv("HOME");
}

}  // namespace
