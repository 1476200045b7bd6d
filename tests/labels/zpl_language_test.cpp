// The ZPL writer read back by the strict reader of the tests: the geometry of each format, the
// font that fits, the text and its escapes, blank positions, repeated rows and offsets.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "labels/label_language.h"
#include "support/language_job.h"
#include "support/zpl_reader.h"

namespace {

// The space between characters of each bitmap font at magnification 1, in dots (ZPL II
// Programming Guide, font matrices): a field's characters are width + gap apart.
int FontGap(char font) {
  switch (font) {
    case 'A':
      return 1;
    case 'D':
      return 2;
    case 'F':
      return 3;
    case 'G':
      return 8;
    default:
      return -1000;
  }
}

int FontBaseWidth(char font) {
  switch (font) {
    case 'A':
      return 5;
    case 'D':
      return 10;
    case 'F':
      return 13;
    case 'G':
      return 40;
    default:
      return 1;
  }
}

// The dots a field of 34 characters takes across.
int FieldDots(const ZplField& field) {
  const int magnification = field.Width / FontBaseWidth(field.Font);
  return 34 * (field.Width + FontGap(field.Font) * magnification);
}

// A job on a stock at a resolution, gap and offset.
constexpr char ZplName[] = "zpl";
using ZplJob = LanguageJob<ZplName, ZplReading, ReadZpl>;

// A stock, resolution, gap and labels across, and the format's width and length in dots with
// one label's width and the gap between labels.
struct GeometryCase {
  const char* Stock;
  int Dpi;
  double Gap;
  int Positions;
  int PrintWidth, LabelLength, LabelDots, GapDots;
};

// clang-format off
constexpr GeometryCase GeometryCases[] = {
  // stock          dpi  gap  across  width  length  label  gap
  { "dymo-30252",   203, 2,   1,      711,   224,    711,   16 },  // 89 x 28 mm
  { "zebra-4x1",    203, 2,   1,      812,   203,    812,   16 },
  { "zebra-4x1",    152, 2,   1,      608,   152,    608,   12 },
  { "zebra-4x1",    300, 2,   1,      1200,  300,    1200,  24 },
  { "zebra-4x1",    600, 2,   1,      2400,  600,    2400,  47 },
  { "62x29mm",      203, 2,   1,      496,   232,    496,   16 },
  { "50x25mm",      203, 2,   3,      1232,  200,    400,   16 },
  { "50x25mm",      300, 3,   2,      1217,  295,    591,   35 },
  { "2x1in",        203, 0,   9,      3654,  203,    406,   0  },
};
// clang-format on

TEST(ZplLanguageTest, AFormatIsAsWideAsItsLabelsAndGapsAndItsTextFitsEachLabel) {
  const LabelText label = MakeLabel(
      {"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", "2", "3", "4", "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"});
  for (const GeometryCase& row : GeometryCases) {
    SCOPED_TRACE(std::string(row.Stock) + " at " + std::to_string(row.Dpi));
    ZplJob job(row.Stock, row.Dpi, row.Gap);
    LabelRow labels;
    for (int i = 0; i < row.Positions; ++i) labels.Labels[labels.Positions++] = &label;
    job.Language->PutLabelRow(job.Job, labels);
    ZplReading reading = job.End();
    ASSERT_EQ(reading.Formats.size(), 1u);
    const ZplLabelFormat& format = reading.Formats[0];
    EXPECT_TRUE(format.Utf8);
    EXPECT_EQ(format.PrintWidth, row.PrintWidth);
    EXPECT_EQ(format.LabelLength, row.LabelLength);
    EXPECT_EQ(row.Positions * row.LabelDots + (row.Positions - 1) * row.GapDots, row.PrintWidth);
    ASSERT_EQ(format.Fields.size(), static_cast<size_t>(5 * row.Positions));
    // Every field of a label lies inside it: 34 characters across, five lines down, apart.
    for (int position = 0; position < row.Positions; ++position) {
      const int left = position * (row.LabelDots + row.GapDots);
      for (int n = 0; n < 5; ++n) {
        const ZplField& field = format.Fields[position * 5 + n];
        EXPECT_GE(field.X, left);
        EXPECT_LE(field.X + FieldDots(field), left + row.LabelDots);
        EXPECT_LE(field.Y + field.Height, row.LabelLength);
        if (n > 0) {
          EXPECT_GE(field.Y, format.Fields[position * 5 + n - 1].Y + field.Height);
        }
      }
    }
    // The text is not needlessly small: it spans at least half the label.
    EXPECT_GE(FieldDots(format.Fields[0]) * 2, row.LabelDots)
        << "font " << format.Fields[0].Font << " " << format.Fields[0].Width;
  }
}

TEST(ZplLanguageTest, TextKeepsEveryCharacterWithCaretsTildesAndUnderscoresEscaped) {
  LabelText label = MakeLabel({"a^b~c_d", "_5E", "", "   ", "x  "});
  label.Line[2].Chars[0] = 0x82;  // é in code page 437
  label.Line[2].Chars[1] = 0x9C;  // £
  label.Line[2].Length = 2;
  ZplJob job("dymo-30252");
  job.Put({&label});
  ZplReading reading = job.End();
  ASSERT_EQ(reading.Formats.size(), 1u);
  const auto& fields = reading.Formats[0].Fields;
  ASSERT_EQ(fields.size(), 4u);  // the line of blanks prints nothing
  EXPECT_EQ(fields[0].Text, "a^b~c_d");
  EXPECT_EQ(fields[1].Text, "_5E");
  EXPECT_EQ(fields[2].Text, "\xC3\xA9\xC2\xA3");
  EXPECT_EQ(fields[3].Text, "x");  // trailing blanks are the label's padding
  EXPECT_EQ(job.Bytes.find('\x82'), std::string::npos);
}

TEST(ZplLanguageTest, BlankPositionsPrintNothingAndKeepTheirPlace) {
  const LabelText label = MakeLabel({"ABC"});
  ZplJob job("50x25mm", 203, 2);
  job.Put({nullptr, &label, &label});
  ZplReading reading = job.End();
  ASSERT_EQ(reading.Formats.size(), 1u);
  const auto& fields = reading.Formats[0].Fields;
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(reading.Formats[0].PrintWidth, 3 * 400 + 2 * 16);
  EXPECT_EQ(fields[1].X - fields[0].X, 416);
  EXPECT_GE(fields[0].X, 416);
  EXPECT_LT(fields[0].X, 2 * 416);
}

TEST(ZplLanguageTest, ARepeatedRowIsOneFormatPrintedThatManyTimes) {
  const LabelText a = MakeLabel({"A"});
  const LabelText b = MakeLabel({"B"});
  const LabelText sameAsA = MakeLabel({"A"});
  ZplJob job("50x25mm");
  job.Put({&a, &a});
  job.Put({&a, &a});
  job.Put({&sameAsA, &sameAsA});
  job.Put({&b, &a});
  job.Put({&a, &a});
  ZplReading reading = job.End();
  ASSERT_EQ(reading.Formats.size(), 3u);
  EXPECT_EQ(reading.Formats[0].Copies, 3);
  EXPECT_EQ(reading.Formats[1].Copies, 1);
  EXPECT_EQ(reading.Formats[1].Fields[0].Text, "B");
  EXPECT_EQ(reading.Formats[2].Copies, 1);
  EXPECT_EQ(PrintedLabels(reading), 5);
}

// A blank position of a one-across roll (left of the start column, after a list's last record)
// is not sent: an empty format would feed a blank label.
TEST(ZplLanguageTest, ARowWiderThanTheRollGoesOutOneLabelAfterTheOther) {
  const LabelText label = MakeLabel({"ONE"});
  const LabelText other = MakeLabel({"TWO"});
  ZplJob job("zebra-4x1");
  job.Put({nullptr, &label, &label, &other});
  job.Put({nullptr, &label, &label, &other});
  job.Put({&other, nullptr, nullptr});
  ZplReading reading = job.End();
  ASSERT_EQ(reading.Formats.size(), 4u);
  EXPECT_EQ(reading.Formats[0].Copies, 2);
  EXPECT_EQ(reading.Formats[0].Fields[0].Text, "ONE");
  EXPECT_EQ(reading.Formats[1].Fields[0].Text, "TWO");
  EXPECT_EQ(reading.Formats[3].Copies, 2);
  EXPECT_EQ(reading.Formats[3].Fields[0].Text, "TWO");
  EXPECT_EQ(PrintedLabels(reading), 7);
  for (const ZplLabelFormat& format : reading.Formats) EXPECT_EQ(format.PrintWidth, 812);
}

// The one format of a job of one label "A" on a DYMO 30252 label, shifted by right and down mm.
ZplLabelFormat ShiftedFormat(double right, double down) {
  const LabelText label = MakeLabel({"A"});
  ZplJob job("dymo-30252", 203, 2, right, down);
  job.Put({&label});
  ZplReading reading = job.End();
  EXPECT_EQ(reading.Formats.size(), 1u);
  return reading.Formats.empty() ? ZplLabelFormat{} : reading.Formats[0];
}

TEST(ZplLanguageTest, TheOffsetMovesTheLabelHomeOrTheFieldsWhenNegative) {
  const ZplLabelFormat plain = ShiftedFormat(0, 0);
  const ZplLabelFormat shifted = ShiftedFormat(1.0, 0.5);
  const ZplLabelFormat back = ShiftedFormat(-1.0, -0.5);
  ASSERT_EQ(plain.Fields.size(), 1u);
  ASSERT_EQ(shifted.Fields.size(), 1u);
  ASSERT_EQ(back.Fields.size(), 1u);
  EXPECT_EQ(plain.HomeX, 0);
  EXPECT_EQ(shifted.HomeX, 8);
  EXPECT_EQ(shifted.HomeY, 4);
  EXPECT_EQ(shifted.Fields[0].X, plain.Fields[0].X);
  EXPECT_EQ(back.HomeX, 0);
  EXPECT_EQ(back.HomeY, 0);
  EXPECT_EQ(back.Fields[0].X, plain.Fields[0].X - 8);
  EXPECT_EQ(back.Fields[0].Y, plain.Fields[0].Y - 4);
}

TEST(ZplLanguageTest, TheTestLabelIsOneLabelOfXAtTheLeftEdge) {
  LabelText test;
  for (LabelLine& line : test.Line) AssignText(line, "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
  ZplJob job("50x25mm");
  job.Put({&test}, true);
  ZplReading reading = job.End();
  ASSERT_EQ(reading.Formats.size(), 1u);
  EXPECT_EQ(reading.Formats[0].PrintWidth, 400);
  ASSERT_EQ(reading.Formats[0].Fields.size(), 5u);
  for (const ZplField& field : reading.Formats[0].Fields)
    EXPECT_EQ(field.Text, std::string(34, 'X'));
}

TEST(ZplLanguageTest, TheReaderRefusesWhatTheWriterMustNeverSend) {
  const char* bad[] = {
      "^XA^FO1,1^ADN,18,10^FDa^b^FS^XZ",     // a caret in unescaped data
      "^XA^FO1,1^ADN,18,10^FH^FDa~b^FS^XZ",  // a tilde
      "^XA^FO1,1^A0N,18,10^FH^FDab^FS^XZ",   // the proportional font
      "^XA^FO1,1^ADN,18,10^FH^FDa\x01^FS^XZ", "^XA^CI0^XZ", "^XA^PQ0^XZ", "^XA^XZ~JA", "^XA",
  };
  for (const char* stream : bad) EXPECT_NE(ReadZpl(stream).Error, "") << stream;
}

}  // namespace
