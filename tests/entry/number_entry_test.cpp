// The numeric fields through typed keys on the emulated console: what the readers store and
// report, and what the entry shows and when it ends.

#include "entry/number_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "form/label_form.h"
#include "platform/text_console.h"
#include "screen/form_screen.h"
#include "support/scripted_host.h"

namespace {

// Screen rows of the form lines and of the status line.
constexpr int ColumnCountScreenRow = 11;
constexpr int StartColumnScreenRow = 12;
constexpr int RowCountScreenRow = 13;
constexpr int StatusScreenRow = 22;

// A fresh form on an 80 by 25 screen.
class NumberEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { StartScriptedForm(); }
};

// The message on the status line.
std::string StatusText() { return TrimmedRow(StatusScreenRow, 11); }

// Runs the entry on the scripted keys; false when it was still asking when the keys ran out.
bool EntryEnds(NumberField field) {
  try {
    EnterNumberField(field);
    return true;
  } catch (const ScriptEnded&) {
    return false;
  }
}

// The stored value of a field.
int32_t FieldValue(NumberField field) {
  if (field == NumberField::ColumnCount) return LabelForm.ColumnCount;
  if (field == NumberField::StartColumn) return LabelForm.StartColumn;
  return LabelForm.RowCount;
}

struct ReaderCase {
  std::string Typed;
  EntryStatus Status;
  int32_t Stored;
};

// clang-format off
const ReaderCase SmallNumberCases[] = {
  // typed        status            stored
  { "",           EntryEmpty,       0 },
  { "x",          EntryNotNumeric,  0 },
  { "+",          EntryNotNumeric,  0 },
  { " ",          EntryNotNumeric,  0 },
  { "0",          EntryAccepted,    0 },
  { "7",          EntryAccepted,    7 },
  { "00",         EntryOutOfRange,  0 },
  { "-1",         EntryOutOfRange,  -1 },
  { "ab",         EntryOutOfRange,  0 },
  { "1x",         EntryOutOfRange,  0 },
  { "12",         EntryOutOfRange,  12 },
  { "$9",         EntryAccepted,    9 },
  { " 9",         EntryAccepted,    9 },
  // The whole line counts, and a value beyond 16 bits is stored as 0, never as its low 16 bits.
  { "65545",      EntryOutOfRange,  0 },       // 10009h: the low 16 bits alone would give 9
  { "40000",      EntryOutOfRange,  0 },       // 9C40h: as a signed 16-bit number -25536
  { "-32768",     EntryOutOfRange,  -32768 },
  { "32767",      EntryOutOfRange,  32767 },
  { "    9x",     EntryOutOfRange,  0 },
  { "123456789",  EntryOutOfRange,  0 },
  { "0000009",    EntryAccepted,    9 },
};

const ReaderCase RowCountCases[] = {
  // typed        status            stored
  { "",           EntryEmpty,       0 },
  { "x",          EntryNotNumeric,  0 },
  { "0",          EntryAccepted,    0 },
  { "1",          EntryAccepted,    1 },
  { "99999",      EntryAccepted,    99999 },
  { "40000",      EntryAccepted,    40000 },  // the whole value, not its low 16 bits
  { "$FFFF",      EntryAccepted,    65535 },
  { "123456",     EntryOutOfRange,  123456 },  // not its first five digits
  { "000012",     EntryAccepted,    12 },
  { "2147483648", EntryOutOfRange,  0 },       // beyond 32 bits: not a number
  { "-5",         EntryOutOfRange,  -5 },
  { "00",         EntryOutOfRange,  0 },
  { "1x",         EntryOutOfRange,  0 },
};
// clang-format on

TEST_F(NumberEntryTest, SmallNumberReaderStoresLow16Bits) {
  for (const ReaderCase& row : SmallNumberCases) {
    ScriptText(row.Typed + "\r");
    int16_t field = 111;
    EXPECT_EQ(ReadSmallNumber(field), row.Status) << "typed '" << row.Typed << "'";
    EXPECT_EQ(field, row.Stored) << "typed '" << row.Typed << "'";
  }
}

TEST_F(NumberEntryTest, RowCountReaderStoresWholeValue) {
  for (const ReaderCase& row : RowCountCases) {
    ScriptText(row.Typed + "\r");
    int32_t field = 111;
    EXPECT_EQ(ReadRowCount(field), row.Status) << "typed '" << row.Typed << "'";
    EXPECT_EQ(field, row.Stored) << "typed '" << row.Typed << "'";
  }
}

struct EntryCase {
  NumberField Field;
  int16_t ColumnCount;  // the form before the entry
  int16_t StartColumn;
  std::string Typed;
  std::string Message;  // on the status line afterwards
  int32_t Stored;
  bool Ends;
};

const char* const NeedNumber = "You MUST enter a number.";
const char* const OnlyDigits = "Use ONLY numeric characters.";
const char* const MostColumns = "The MAXIMUM column allowed is 9.";
const char* const HighestStart = "The HIGHEST starting column allowed is 9.";
const char* const AmountRange = "The MAXIMUM amount allowed is 99999 and the MINIMUM is 1.";

constexpr NumberField Columns = NumberField::ColumnCount;
constexpr NumberField Start = NumberField::StartColumn;
constexpr NumberField Amount = NumberField::RowCount;

// clang-format off
const EntryCase EntryCases[] = {
  // field    columns start  typed      message       stored  ends
  { Columns,  1,      1,     "",        NeedNumber,   0,      false },
  { Columns,  1,      1,     "x",       OnlyDigits,   0,      false },
  { Columns,  1,      1,     "+",       OnlyDigits,   0,      false },
  { Columns,  1,      1,     " ",       OnlyDigits,   0,      false },
  { Columns,  1,      1,     "0",       "",           0,      false },
  { Columns,  1,      1,     "00",      MostColumns,  0,      false },
  { Columns,  1,      1,     "-1",      MostColumns,  -1,     false },
  { Columns,  1,      1,     "ab",      MostColumns,  0,      false },
  { Columns,  1,      1,     "1x",      MostColumns,  0,      false },
  { Columns,  1,      1,     "12",      MostColumns,  12,     false },
  { Columns,  1,      1,     "$9",      "",           9,      true },
  { Columns,  1,      1,     " 9",      "",           9,      true },
  { Columns,  1,      1,     "65537",   MostColumns,  0,      false },
  { Columns,  1,      1,     "40000",   MostColumns,  0,      false },
  { Columns,  1,      1,     "0000009", "",           9,      true },
  { Columns,  1,      6,     "5",       "",           5,      false },
  { Columns,  1,      6,     "4",       "",           4,      true },
  { Columns,  1,      9,     "2",       "",           2,      false },
  { Columns,  1,      9,     "1",       "",           1,      true },
  { Start,    1,      1,     "12",      HighestStart, 12,     false },
  { Start,    1,      1,     "x",       OnlyDigits,   0,      false },
  { Start,    3,      1,     "8",       "",           8,      false },
  { Start,    3,      1,     "7",       "",           7,      true },
  { Start,    1,      1,     "9",       "",           9,      true },
  { Start,    2,      1,     "9",       "",           9,      false },
  { Start,    1,      1,     "65545",   HighestStart, 0,      false },
  { Amount,   1,      1,     "",        NeedNumber,   0,      false },
  { Amount,   1,      1,     "x",       OnlyDigits,   0,      false },
  { Amount,   1,      1,     " ",       OnlyDigits,   0,      false },
  { Amount,   1,      1,     "0",       "",           0,      false },
  { Amount,   1,      1,     "-5",      AmountRange,  -5,     false },
  { Amount,   1,      1,     "00",      AmountRange,  0,      false },
  { Amount,   1,      1,     "99999",   "",           99999,  true },
  { Amount,   1,      1,     "1",       "",           1,      true },
  { Amount,   1,      1,     "40000",   "",           40000,  true },
  { Amount,   1,      1,     "100000",  AmountRange,  100000, false },
  { Amount,   1,      1,     "123456",  AmountRange,  123456, false },
  { Amount,   1,      1,     "000012",  "",           12,     true },
};
// clang-format on

TEST_F(NumberEntryTest, AnswersEachEntryAndEndsOnlyOnValidValue) {
  for (const EntryCase& row : EntryCases) {
    SetUp();
    LabelForm.ColumnCount = row.ColumnCount;
    LabelForm.StartColumn = row.StartColumn;
    ScriptText(row.Typed + "\r");
    SCOPED_TRACE("field " + std::to_string(static_cast<int>(row.Field)) + ", typed '" + row.Typed +
                 "'");
    EXPECT_EQ(EntryEnds(row.Field), row.Ends);
    EXPECT_EQ(StatusText(), row.Message);
    EXPECT_EQ(FieldValue(row.Field), row.Stored);
    if (row.Field != Columns) {
      EXPECT_EQ(LabelForm.ColumnCount, row.ColumnCount);
    }
    if (row.Field != Start) {
      EXPECT_EQ(LabelForm.StartColumn, row.StartColumn);
    }
  }
}

TEST_F(NumberEntryTest, SilentReaskLeavesEarlierMessageStanding) {
  ScriptText("x\r0\r");
  EXPECT_FALSE(EntryEnds(Columns));
  EXPECT_EQ(StatusText(), OnlyDigits);
  EXPECT_EQ(ScriptedKeysLeft(), 0);
}

TEST_F(NumberEntryTest, ReaskClearsFieldLineAndRedrawsBracket) {
  ScriptText("-99999\r");
  EXPECT_FALSE(EntryEnds(Amount));
  EXPECT_EQ(TrimmedRow(RowCountScreenRow, 6), "Amount to print:   [     ]");
  EXPECT_EQ(ScreenAttr(31, RowCountScreenRow), LightCyan);
  EXPECT_TRUE(ConsoleCursorVisible());
  EXPECT_EQ(ConsoleCursorScreenColumn(), 26);
  EXPECT_EQ(ConsoleCursorScreenRow(), RowCountScreenRow);

  ScriptText("77\r");
  EXPECT_FALSE(EntryEnds(Columns));
  EXPECT_EQ(TrimmedRow(ColumnCountScreenRow, 6), "Number of columns: [ ]");
}

TEST_F(NumberEntryTest, EndClearsStatusHidesCursorAndShowsForm) {
  ScriptText("\r");
  EXPECT_FALSE(EntryEnds(Amount));
  ASSERT_EQ(StatusText(), NeedNumber);
  EXPECT_EQ(ScreenAttr(11, StatusScreenRow), LightMagenta);

  ScriptText("250\r");
  EXPECT_TRUE(EntryEnds(Amount));
  EXPECT_EQ(StatusText(), "");
  EXPECT_FALSE(ConsoleCursorVisible());
  EXPECT_EQ(TrimmedRow(RowCountScreenRow, 6), "Amount to print:   [250  ]");
  EXPECT_EQ(ScreenAttr(26, RowCountScreenRow), LightGreen);
}

TEST_F(NumberEntryTest, TypedTextPastWindowEdgeIsRepairedWhenEntryEnds) {
  // 53 characters fit from column 21 of the 73-column window; the other 7 go on the next row.
  ScriptText(std::string(60, '1') + "\r");
  EXPECT_FALSE(EntryEnds(Columns));
  // The overflow overwrites the start of the next form line until ShowForm repairs it.
  EXPECT_EQ(TrimmedRow(StartColumnScreenRow, 6), "1111111g column:   [1]");
  EXPECT_EQ(StatusText(), MostColumns);

  ScriptText("2\r");
  EXPECT_TRUE(EntryEnds(Columns));
  EXPECT_EQ(TrimmedRow(ColumnCountScreenRow, 6), "Number of columns: [2]");
  EXPECT_EQ(TrimmedRow(StartColumnScreenRow, 6), "Starting column:   [1]");
  EXPECT_EQ(LabelForm.ColumnCount, 2);
}

TEST_F(NumberEntryTest, EscErasesTypingWithoutLeavingEntry) {
  ScriptText(
      "12\x1b"
      "3\r");
  EXPECT_TRUE(EntryEnds(Start));
  EXPECT_EQ(LabelForm.StartColumn, 3);
}

}  // namespace
