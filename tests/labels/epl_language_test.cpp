// The EPL2 writer read back by the strict reader of the tests: the width and length of each form,
// the font that fits, the data and its quoting, blank positions, repeated rows, offsets and how
// the preview draws it.

#include <gtest/gtest.h>

#include <string>

#include "labels/label_language.h"
#include "labels/stock_geometry.h"
#include "support/epl_reader.h"
#include "support/language_job.h"

namespace {

// A job on a stock at a resolution, gap and offset.
constexpr char EplName[] = "epl";
using EplJob = LanguageJob<EplName, EplReading, ReadEpl>;

// The pitch of font (1..4; 5 holds capitals only) at magnification 1, at 203 dpi or 300 (EPL2
// Programmer's Manual, Text (Fonts)).
int FontPitch(char font, int dpi) {
  constexpr int Pitch203[] = {10, 12, 14, 16};
  constexpr int Pitch300[] = {12, 16, 20, 24};
  return (dpi >= 300 ? Pitch300 : Pitch203)[font - '1'];
}

// A stock, resolution, gap and labels across; the form's width, length and gap and one label's
// width in dots, and the font chosen with its magnification.
struct GeometryCase {
  const char* Stock;
  int Dpi;
  double Gap;
  int Positions;
  int Width, Length, GapDots, LabelDots;
  char Font;
  int Magnification;
};

// clang-format off
constexpr GeometryCase GeometryCases[] = {
  // stock          dpi  gap  across  width  length  gap  label  font  times
  { "zebra-4x6",    203, 2,   1,      812,   1218,   16,  812,   '1',  2 },  // the shipping label
  { "zebra-4x6",    300, 2,   1,      1200,  1800,   24,  1200,  '2',  2 },
  { "zebra-4x2",    203, 3,   1,      812,   406,    24,  812,   '1',  2 },
  { "zebra-4x1",    203, 2,   1,      812,   203,    16,  812,   '1',  2 },
  { "dymo-30252",   203, 2,   1,      711,   224,    16,  711,   '1',  2 },
  { "50x25mm",      203, 2,   3,      1232,  200,    16,  400,   '1',  1 },
  { "2x1in",        203, 0,   4,      1624,  203,    0,   406,   '1',  1 },
  { "200x50mm",     203, 2,   1,      1598,  400,    16,  1598,  '3',  3 },  // 42-dot cells
  { "158x40mm",     203, 2,   1,      1263,  320,    16,  1263,  '2',  3 },  // not font 5's 36
};
// clang-format on

TEST(EplLanguageTest, AFormIsAsWideAsItsLabelsAndGapsAndItsTextFitsEachLabel) {
  const LabelText label = MakeLabel(
      {"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", "2", "3", "4", "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"});
  for (const GeometryCase& row : GeometryCases) {
    SCOPED_TRACE(std::string(row.Stock) + " at " + std::to_string(row.Dpi));
    EplJob job(row.Stock, row.Dpi, row.Gap);
    LabelRow labels;
    for (int i = 0; i < row.Positions; ++i) labels.Labels[labels.Positions++] = &label;
    job.Language->PutLabelRow(job.Job, labels);
    const EplReading reading = job.End();
    EXPECT_TRUE(reading.Cp437);
    ASSERT_EQ(reading.Forms.size(), 1u);
    const EplForm& form = reading.Forms[0];
    EXPECT_EQ(form.WidthDots, row.Width);
    EXPECT_EQ(form.LengthDots, row.Length);
    EXPECT_EQ(form.GapDots, row.GapDots);
    EXPECT_EQ(form.Copies, 1);
    ASSERT_EQ(form.Texts.size(), static_cast<size_t>(5 * row.Positions));
    for (int position = 0; position < row.Positions; ++position) {
      const int left = position * (row.LabelDots + row.GapDots);
      for (int n = 0; n < 5; ++n) {
        const EplText& text = form.Texts[position * 5 + n];
        SCOPED_TRACE("position " + std::to_string(position) + " line " + std::to_string(n));
        EXPECT_EQ(text.Font, row.Font);
        EXPECT_EQ(text.Magnification, row.Magnification);
        const int cell = FontPitch(text.Font, row.Dpi) * text.Magnification;
        EXPECT_GE(text.X, left);
        EXPECT_LE(text.X + 34 * cell, left + row.LabelDots);
        EXPECT_LT(text.Y, row.Length);
        if (n > 0) {
          EXPECT_GT(text.Y, form.Texts[position * 5 + n - 1].Y);
        }
      }
    }
  }
}

// A label line's bytes, the data the printer prints for it, and the field line it makes.
struct TextCase {
  const char* Line;
  const char* Printed;  // "" when the line is blank: no field at all
  const char* Command;
};

// clang-format off
const TextCase TextCases[] = {
  // line                 printed              field (font 1 at 50x25mm: 10-dot cells, x from 30)
  { "plain",              "plain",             "A30,14,0,1,1,1,N,\"plain\"\n" },
  { "  inner  blanks  ",  "  inner  blanks",   "A30,14,0,1,1,1,N,\"  inner  blanks\"\n" },
  { "say \"hi\"",         "say \"hi\"",        "A30,14,0,1,1,1,N,\"say \\\"hi\\\"\"\n" },
  { "C:\\dir\\",          "C:\\dir\\",         "A30,14,0,1,1,1,N,\"C:\\\\dir\\\\\"\n" },
  { "\\\"",               "\\\"",              "A30,14,0,1,1,1,N,\"\\\\\\\"\"\n" },
  { "tab\there",          "tab here",          "A30,14,0,1,1,1,N,\"tab here\"\n" },
  { "\x81\xE1",           "\x81\xE1",          "A30,14,0,1,1,1,N,\"\x81\xE1\"\n" },  // cp437
  { "      ",             "",                  "" },
  { "",                   "",                  "" },
};
// clang-format on

TEST(EplLanguageTest, DataIsQuotedAsTheManualSaysAndReadsBackAsItWas) {
  for (const TextCase& row : TextCases) {
    SCOPED_TRACE(row.Line);
    EplJob job("50x25mm");
    const LabelText label = MakeLabel({row.Line});
    job.Put({&label});
    const EplReading reading = job.End();
    ASSERT_EQ(reading.Forms.size(), 1u);
    const std::vector<EplText>& texts = reading.Forms[0].Texts;
    if (row.Printed[0] == '\0') {
      EXPECT_TRUE(texts.empty());
    } else {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0].Text, row.Printed);
    }
    const std::string form = job.Bytes.substr(job.Bytes.find("\nN\n") + 3);
    EXPECT_EQ(form.substr(0, form.find("P1\n")), row.Command);
  }
}

TEST(EplLanguageTest, TheJobSetsTheCodePageAndReferenceOnceAndPrintsEachForm) {
  EplJob job("zebra-4x6");
  const LabelText label = MakeLabel({"A"});
  job.Put({&label});
  job.End();
  // 34 cells of 20 dots and five lines of 243 centred on 812 x 1218 dots.
  EXPECT_EQ(job.Bytes, "\nI8,0,001\nR0,0\nq812\nQ1218,16\nN\nA66,111,0,1,2,2,N,\"A\"\nP1\n");
}

TEST(EplLanguageTest, BlankPositionsPrintNothingAndRepeatedRowsAreCopies) {
  const LabelText a = MakeLabel({"A"});
  const LabelText b = MakeLabel({"B"});
  EplJob job("50x25mm");
  for (int i = 0; i < 4; ++i) job.Put({nullptr, &a, &a});
  job.Put({nullptr, &b, &a});
  job.Put({nullptr, &b, &a});
  job.Put({&a, &b, &a});
  const EplReading reading = job.End();
  ASSERT_EQ(reading.Forms.size(), 3u);
  EXPECT_EQ(reading.Forms[0].Copies, 4);
  ASSERT_EQ(reading.Forms[0].Texts.size(), 2u);
  EXPECT_EQ(reading.Forms[0].Texts[0].X, 30 + 400 + 16);  // the second position's
  EXPECT_EQ(reading.Forms[1].Copies, 2);
  EXPECT_EQ(reading.Forms[1].Texts[0].Text, "B");
  EXPECT_EQ(reading.Forms[2].Texts.size(), 3u);
  // A row wider than a roll of one label across, and the test label: a form a label.
  EplJob narrow("zebra-4x2");
  narrow.Put({&a, &b, &b});
  // Its blank positions are not sent: each would feed a blank label.
  narrow.Put({nullptr, nullptr});
  narrow.Put({&a}, true);
  const EplReading parts = narrow.End();
  ASSERT_EQ(parts.Forms.size(), 3u);
  EXPECT_EQ(parts.Forms[0].Texts[0].Text, "A");
  EXPECT_EQ(parts.Forms[1].Texts[0].Text, "B");
  EXPECT_EQ(parts.Forms[1].Copies, 2);
  EXPECT_EQ(parts.Forms[2].WidthDots, 812);
}

TEST(EplLanguageTest, AnOffsetRightOrDownIsTheReferenceAndLeftOrUpMovesTheText) {
  const LabelText a = MakeLabel({"A"});
  EplJob plain("50x25mm");
  plain.Put({&a});
  const EplText home = plain.End().Forms[0].Texts[0];
  EplJob shifted("50x25mm", 203, 2, 2.5, 1.0);
  shifted.Put({&a});
  const EplReading down = shifted.End();
  EXPECT_EQ(down.ReferenceX, 20);
  EXPECT_EQ(down.ReferenceY, 8);
  EXPECT_EQ(down.Forms[0].Texts[0].X, home.X);
  EplJob back("50x25mm", 203, 2, -2.5, -1.0);
  back.Put({&a});
  const EplReading up = back.End();
  EXPECT_EQ(up.ReferenceX, 0);
  EXPECT_EQ(up.Forms[0].Texts[0].X, home.X - 20);
  EXPECT_EQ(up.Forms[0].Texts[0].Y, home.Y - 8);
}

TEST(EplLanguageTest, ThePreviewDrawsAtTheChosenFontsPitchOnTheRollsLabels) {
  PortLanguageSettings settings;
  ASSERT_TRUE(ChooseStock("zebra-4x6", settings.Paper));
  LabelPreviewLook look;
  FindLabelLanguage("epl")->DescribePreview(settings, look);
  EXPECT_EQ(look.Stock.Form, StockForm::Roll);
  EXPECT_NEAR(look.Stock.LabelHeightMm, 152.4, 0.01);
  EXPECT_NEAR(look.CharPitchPt, 20 * 72.0 / 203, 1e-9);  // font 1 twice as large
  EXPECT_NEAR(look.LinePitchPt, 243 * 72.0 / 203, 1e-9);
  EXPECT_EQ(FindLabelLanguage("epl")->StatusQuery, nullptr);
}

}  // namespace
