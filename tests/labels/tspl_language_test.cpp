// The TSPL writer read back by the strict reader of the tests: the size of each image, the font
// that fits, the text and its escapes, blank positions, repeated rows, offsets, the status answer
// and how the preview draws it.

#include <gtest/gtest.h>

#include <string>

#include "labels/label_language.h"
#include "labels/stock_geometry.h"
#include "support/language_job.h"
#include "support/tspl_reader.h"
#include "transport/bios_printer.h"

namespace {

// A job on a stock at a resolution, gap and offset.
constexpr char TsplName[] = "tspl";
using TsplJob = LanguageJob<TsplName, TsplReading, ReadTspl>;

// A stock, resolution, gap and labels across; the image's size, one label's width and the gap in
// dots, and the font chosen with its magnification.
struct GeometryCase {
  const char* Stock;
  int Dpi;
  double Gap;
  int Positions;
  double WidthMm, HeightMm;
  int LabelDots, GapDots;
  char Font;
  int Magnification;
};

// clang-format off
constexpr GeometryCase GeometryCases[] = {
  // stock          dpi  gap  across  width   height  label  gap  font  times
  { "zebra-4x6",    203, 2,   1,      101.6,  152.4,  812,   16,  '3',  1 },  // the shipping label
  { "zebra-4x6",    300, 2,   1,      101.6,  152.4,  1200,  24,  '5',  1 },
  { "zebra-4x2",    203, 3,   1,      101.6,  50.8,   812,   24,  '3',  1 },
  { "zebra-4x1",    203, 2,   1,      101.6,  25.4,   812,   16,  '3',  1 },  // 40 dots a line
  { "dymo-30252",   203, 2,   1,      89.0,   28.0,   711,   16,  '3',  1 },
  { "200x50mm",     203, 2,   1,      200.0,  50.0,   1598,  16,  '1',  5 },  // 40-dot cells
  { "50x25mm",      203, 2,   3,      154.0,  25.0,   400,   16,  '1',  1 },
  { "2x1in",        203, 0,   4,      203.2,  25.4,   406,   0,   '1',  1 },
};
// clang-format on

TEST(TsplLanguageTest, AnImageIsAsWideAsItsLabelsAndGapsAndItsTextFitsEachLabel) {
  const LabelText label = MakeLabel(
      {"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", "2", "3", "4", "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"});
  for (const GeometryCase& row : GeometryCases) {
    SCOPED_TRACE(std::string(row.Stock) + " at " + std::to_string(row.Dpi));
    TsplJob job(row.Stock, row.Dpi, row.Gap);
    LabelRow labels;
    for (int i = 0; i < row.Positions; ++i) labels.Labels[labels.Positions++] = &label;
    job.Language->PutLabelRow(job.Job, labels);
    const TsplReading reading = job.End();
    EXPECT_TRUE(reading.Cp437);
    ASSERT_EQ(reading.Images.size(), 1u);
    const TsplImage& image = reading.Images[0];
    EXPECT_NEAR(image.WidthMm, row.WidthMm, 0.05);
    EXPECT_NEAR(image.HeightMm, row.HeightMm, 0.05);
    EXPECT_NEAR(image.GapMm, row.Gap, 0.05);
    EXPECT_EQ(image.Copies, 1);
    ASSERT_EQ(image.Texts.size(), static_cast<size_t>(5 * row.Positions));
    const int lengthDots = static_cast<int>(row.HeightMm * row.Dpi / 25.4 + 0.5);
    for (int position = 0; position < row.Positions; ++position) {
      const int left = position * (row.LabelDots + row.GapDots);
      for (int n = 0; n < 5; ++n) {
        const TsplText& text = image.Texts[position * 5 + n];
        SCOPED_TRACE("position " + std::to_string(position) + " line " + std::to_string(n));
        EXPECT_EQ(text.Font, row.Font);
        EXPECT_EQ(text.Magnification, row.Magnification);
        const int cell = TsplFontWidth(text.Font) * text.Magnification;
        EXPECT_GE(text.X, left);
        EXPECT_LE(text.X + 34 * cell, left + row.LabelDots);
        EXPECT_LT(text.Y, lengthDots);
        if (n > 0) {
          EXPECT_GT(text.Y, image.Texts[position * 5 + n - 1].Y);
        }
      }
    }
  }
}

// A label line's bytes, the text the printer is given for it, and the command lines it makes.
struct TextCase {
  const char* Line;
  const char* Printed;  // "" when the line is blank: no TEXT at all
  const char* Commands;
};

// clang-format off
const TextCase TextCases[] = {
  // line                 printed              commands (font 1 at 50x25mm: 8-dot cells, x from 64)
  { "plain",              "plain",             "TEXT 64,14,\"1\",0,1,1,\"plain\"\r\n" },
  { "  inner  blanks  ",  "  inner  blanks",   "TEXT 64,14,\"1\",0,1,1,\"  inner  blanks\"\r\n" },
  { "say \"hi\"",         "say \"hi\"",        "TEXT 64,14,\"1\",0,1,1,\"say \\[\"]hi\\[\"]\"\r\n" },
  { "C:\\dir\\",          "C:\\dir\\",         "TEXT 64,14,\"1\",0,1,1,\"C:\\dir\\\"\r\n" },
  // "\[" would open an escape: the TEXT ends after the backslash, the next starts a cell on.
  { "a\\[R]",             "a\\[R]",            "TEXT 64,14,\"1\",0,1,1,\"a\\\"\r\nTEXT 80,14,\"1\",0,1,1,\"[R]\"\r\n" },
  { "tab\there",          "tab here",          "TEXT 64,14,\"1\",0,1,1,\"tab here\"\r\n" },
  { "\x81\xE1",           "\x81\xE1",          "TEXT 64,14,\"1\",0,1,1,\"\x81\xE1\"\r\n" },  // cp437
  { "      ",             "",                  "" },
  { "",                   "",                  "" },
};
// clang-format on

TEST(TsplLanguageTest, TextIsEscapedAsTextTakesItAndReadsBackAsItWas) {
  for (const TextCase& row : TextCases) {
    SCOPED_TRACE(row.Line);
    TsplJob job("50x25mm");
    const LabelText label = MakeLabel({row.Line});
    job.Put({&label});
    const TsplReading reading = job.End();
    ASSERT_EQ(reading.Images.size(), 1u);
    const std::vector<TsplText>& texts = reading.Images[0].Texts;
    if (row.Printed[0] == '\0') {
      EXPECT_TRUE(texts.empty());
    } else {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0].Text, row.Printed);
    }
    const std::string image = job.Bytes.substr(job.Bytes.find("CLS\r\n") + 5);
    EXPECT_EQ(image.substr(0, image.find("PRINT")), row.Commands);
  }
}

TEST(TsplLanguageTest, TheJobSetsDirectionReferenceAndCodePageOnceAndPrintsEachImage) {
  TsplJob job("zebra-4x6");
  const LabelText label = MakeLabel({"A"});
  job.Put({&label});
  job.End();
  EXPECT_EQ(job.Bytes,
            "DIRECTION 0\r\nREFERENCE 0,0\r\nCODEPAGE 437\r\n"
            "SIZE 101.6 mm,152.4 mm\r\nGAP 2.0 mm,0 mm\r\nCLS\r\n"
            "TEXT 134,111,\"3\",0,1,1,\"A\"\r\nPRINT 1,1\r\n");  // 34 cells and 5 lines centred
}

TEST(TsplLanguageTest, BlankPositionsPrintNothingAndRepeatedRowsAreCopies) {
  const LabelText a = MakeLabel({"A"});
  const LabelText b = MakeLabel({"B"});
  TsplJob job("50x25mm");
  for (int i = 0; i < 4; ++i) job.Put({nullptr, &a, &a});
  job.Put({nullptr, &b, &a});
  job.Put({nullptr, &b, &a});
  job.Put({&a, &b, &a});
  const TsplReading reading = job.End();
  ASSERT_EQ(reading.Images.size(), 3u);
  EXPECT_EQ(reading.Images[0].Copies, 4);
  ASSERT_EQ(reading.Images[0].Texts.size(), 2u);
  EXPECT_EQ(reading.Images[0].Texts[0].X, 64 + 400 + 16);  // the second position's
  EXPECT_EQ(reading.Images[1].Copies, 2);
  EXPECT_EQ(reading.Images[1].Texts[0].Text, "B");
  EXPECT_EQ(reading.Images[2].Texts.size(), 3u);
  EXPECT_NEAR(reading.Images[2].WidthMm, 3 * 50.0 + 2 * 2.0, 0.05);
  // A row wider than a roll of one label across: an image a label, one after the other.
  TsplJob narrow("zebra-4x2");
  narrow.Put({&a, &b, &b});
  // Its blank positions are not sent: each would feed a blank label.
  narrow.Put({nullptr, nullptr});
  const TsplReading parts = narrow.End();
  ASSERT_EQ(parts.Images.size(), 2u);
  EXPECT_EQ(parts.Images[0].Texts[0].Text, "A");
  EXPECT_EQ(parts.Images[1].Texts[0].Text, "B");
  EXPECT_EQ(parts.Images[1].Copies, 2);
  EXPECT_NEAR(parts.Images[1].WidthMm, 101.6, 0.05);
}

TEST(TsplLanguageTest, TheTestLabelIsOneImageOfOneLabel) {
  const LabelText a = MakeLabel({"TEST"});
  TsplJob job("50x25mm");
  job.Put({&a}, true);
  const TsplReading reading = job.End();
  ASSERT_EQ(reading.Images.size(), 1u);
  EXPECT_NEAR(reading.Images[0].WidthMm, 50.0, 0.05);
}

TEST(TsplLanguageTest, AnOffsetRightOrDownIsTheReferenceAndLeftOrUpMovesTheText) {
  const LabelText a = MakeLabel({"A"});
  TsplJob plain("50x25mm");
  plain.Put({&a});
  const TsplText home = plain.End().Images[0].Texts[0];
  TsplJob shifted("50x25mm", 203, 2, 2.5, 1.0);
  shifted.Put({&a});
  const TsplReading down = shifted.End();
  EXPECT_EQ(down.ReferenceX, 19);
  EXPECT_EQ(down.ReferenceY, 7);
  EXPECT_EQ(down.Images[0].Texts[0].X, home.X);
  TsplJob back("50x25mm", 203, 2, -2.5, -1.0);
  back.Put({&a});
  const TsplReading up = back.End();
  EXPECT_EQ(up.ReferenceX, 0);
  EXPECT_EQ(up.Images[0].Texts[0].X, home.X - 19);
  EXPECT_EQ(up.Images[0].Texts[0].Y, home.Y - 7);
}

// The printer's <ESC>!? status byte and what the printer check makes of it: not ready whenever it
// cannot print, out of paper only when that is all.
struct StatusCase {
  unsigned char Answer;
  uint8_t Status;
};

constexpr uint8_t Ready = PrinterNotBusy | PrinterSelected;
constexpr uint8_t NoPaper = PrinterNotBusy | PrinterOutOfPaperBit | PrinterSelected;
constexpr uint8_t NotReady = PrinterSelected;

// clang-format off
constexpr StatusCase StatusCases[] = {
  // answer  status
  { 0x00,    Ready    },
  { 0x20,    Ready    },  // printing
  { 0x04,    NoPaper  },
  { 0x24,    NoPaper  },  // printing, out of paper
  { 0x01,    NotReady },  // head open
  { 0x02,    NotReady },  // paper jam
  { 0x08,    NotReady },  // ribbon out
  { 0x10,    NotReady },  // paused
  { 0x80,    NotReady },  // another error
  { 0x05,    NotReady },  // head open and out of paper
  { 0x14,    NotReady },  // paused and out of paper
};
// clang-format on

TEST(TsplLanguageTest, TheStatusAnswerIsReadAsAWholeByte) {
  const PrinterStatusQuery* query = FindLabelLanguage("tspl")->StatusQuery;
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(std::string(query->Question, static_cast<size_t>(query->QuestionLength)), "\x1b!?");
  for (const StatusCase& row : StatusCases) {
    SCOPED_TRACE(static_cast<int>(row.Answer));
    const char answer = static_cast<char>(row.Answer);
    bool complete = false;
    EXPECT_EQ(query->ReadAnswer(&answer, 1, complete), row.Status);
    EXPECT_TRUE(complete);
  }
  bool complete = true;
  query->ReadAnswer("", 0, complete);
  EXPECT_FALSE(complete);
  EXPECT_STREQ(FindLabelLanguage("tspl")->CancelText, "\x1b!C");
}

TEST(TsplLanguageTest, ThePreviewDrawsAtTheChosenFontsPitchOnTheRollsLabels) {
  PortLanguageSettings settings;
  ASSERT_TRUE(ChooseStock("zebra-4x6", settings.Paper));
  LabelPreviewLook look;
  FindLabelLanguage("tspl")->DescribePreview(settings, look);
  EXPECT_EQ(look.Stock.Form, StockForm::Roll);
  EXPECT_NEAR(look.Stock.LabelWidthMm, 101.6, 0.01);
  EXPECT_NEAR(look.CharPitchPt, 16 * 72.0 / 203, 1e-9);   // font 3
  EXPECT_NEAR(look.LinePitchPt, 243 * 72.0 / 203, 1e-9);  // a fifth of 1218 dots
}

}  // namespace
