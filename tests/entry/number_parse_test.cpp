// Number conversion of the numeric fields.

#include "entry/number_parse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text as the counted string the readers hand over.
ScratchText TextOf(const std::string& text) {
  ScratchText counted = {};
  for (char character : text) AppendChar(counted, static_cast<unsigned char>(character));
  return counted;
}

struct ParseCase {
  std::string Text;
  int32_t Value;
  int16_t ErrorPosition;
};

// clang-format off
const ParseCase ParseCases[] = {
  // text                   value         error position
  { "0",                    0,            0 },
  { "123",                  123,          0 },
  { "+7",                   7,            0 },
  { "-42",                  -42,          0 },
  { "   12",                12,           0 },
  { "  -3",                 -3,           0 },
  { "$1F",                  31,           0 },
  { "$ff",                  255,          0 },
  { "$aBc",                 0xABC,        0 },
  { "-$a",                  -10,          0 },
  { "000000000002147483647", 2147483647,  0 },
  // Nothing to convert: the position is one past the end.
  { "",                     0,            1 },
  { "   ",                  0,            4 },
  { "+",                    0,            2 },
  { "-",                    0,            2 },
  { "$",                    0,            2 },
  { "+$",                   0,            3 },
  // The first character that does not belong.
  { "x",                    0,            1 },
  { "12x",                  0,            3 },
  { "1A",                   0,            2 },
  { "$G",                   0,            2 },
  { "$1g",                  0,            3 },
  { "1 ",                   0,            2 },
  { "- 1",                  0,            2 },
  { "++1",                  0,            2 },
  { "$-1",                  0,            2 },
  { "1$",                   0,            2 },
  { "1-",                   0,            2 },
  { "\xb9",                 0,            1 },
  // The signed 32-bit range, both ways; the digit that leaves it is the position.
  { "2147483647",           2147483647,   0 },
  { "2147483648",           0,            10 },
  { "-2147483648",          INT32_MIN,    0 },
  { "-2147483649",          0,            11 },
  { "$7FFFFFFF",            INT32_MAX,    0 },
  { "$80000000",            0,            9 },
  { "-$80000000",           INT32_MIN,    0 },
  { "-$80000001",           0,            10 },
  { "99999999999999999999x", 0,           10 },
};
// clang-format on

TEST(ParseNumberTest, ConvertsOrReportsWhereItStopped) {
  for (const ParseCase& row : ParseCases) {
    ParsedNumber number = ParseNumber(TextOf(row.Text));
    EXPECT_EQ(number.Value, row.Value) << "text '" << row.Text << "'";
    EXPECT_EQ(number.ErrorPosition, row.ErrorPosition) << "text '" << row.Text << "'";
  }
}

TEST(ParseNumberTest, ReadsTheLongestText) {
  ScratchText text = {};
  while (AppendChar(text, ' ')) {
  }
  text.Chars[254] = '5';
  EXPECT_EQ(ParseNumber(text).Value, 5);
  text.Chars[254] = 'z';
  EXPECT_EQ(ParseNumber(text).ErrorPosition, 255);
  text.Chars[254] = ' ';
  EXPECT_EQ(ParseNumber(text).ErrorPosition, 256);
}

}  // namespace
