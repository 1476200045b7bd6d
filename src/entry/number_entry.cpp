// The numeric fields: the column count, the starting column and the amount to print, each read
// on its own form line and asked again until it holds a valid value.

#include "entry/number_entry.h"

#include <cstdint>

#include "entry/field_rules.h"
#include "form/label_form.h"
#include "platform/text_console.h"
#include "screen/form_screen.h"

namespace {

// The readers take the whole typed line: cutting it to its first characters would turn a number
// that is too big (123456, or 65537 for a column) into a smaller one that passes.
constexpr int WholeLine = 255;

// Sorts a typed text into its status: by its length, whether it parsed, and its value's range.
EntryStatus ClassifyEntry(const ScratchText& typed, const ParsedNumber& number, int32_t lowest,
                          int32_t highest) {
  if (typed.Length == 0) return EntryEmpty;
  if (typed.Length == 1) return number.ErrorPosition != 0 ? EntryNotNumeric : EntryAccepted;
  return number.Value < lowest || number.Value > highest ? EntryOutOfRange : EntryAccepted;
}

// The value for a 16-bit field; one beyond its range becomes 0, which no end condition accepts,
// instead of its low 16 bits, which may well be accepted.
int16_t SmallFieldValue(int32_t value) {
  return value < INT16_MIN || value > INT16_MAX ? int16_t{0} : static_cast<int16_t>(value);
}

// The reader of each field, bound to its place in LabelForm.
EntryStatus ReadColumnCount() { return ReadSmallNumber(LabelForm.ColumnCount); }
EntryStatus ReadStartColumn() { return ReadSmallNumber(LabelForm.StartColumn); }
EntryStatus ReadAmount() { return ReadRowCount(LabelForm.RowCount); }

// The end condition of each field, judged on the current form.
bool ColumnFieldsDone() { return ColumnsFit(LabelForm.ColumnCount, LabelForm.StartColumn); }
bool RowCountDone() { return RowCountFits(LabelForm.RowCount); }

// One numeric field: its form line, where its "]" stands, how it is read and when it is done.
struct NumberFieldRow {
  NumberField Field;
  int Row;
  int BracketColumn;
  EntryStatus (*Read)();
  bool (*Done)();
  const char* OutOfRangeMessage;
};

// clang-format off
constexpr NumberFieldRow NumberFieldRows[] = {
  // field                    row  "]"  reader           done              out-of-range message
  { NumberField::ColumnCount,  6,  22,  ReadColumnCount, ColumnFieldsDone, "The MAXIMUM column allowed is 9." },
  { NumberField::StartColumn,  7,  22,  ReadStartColumn, ColumnFieldsDone, "The HIGHEST starting column allowed is 9." },
  { NumberField::RowCount,     8,  26,  ReadAmount,      RowCountDone,     "The MAXIMUM amount allowed is 99999 and the MINIMUM is 1." },
};

// The messages that are the same for every field; EntryOutOfRange takes the field's own.
struct StatusMessage {
  EntryStatus Status;
  const char* Text;
};

constexpr StatusMessage CommonMessages[] = {
  // status           message
  { EntryEmpty,       "You MUST enter a number." },
  { EntryNotNumeric,  "Use ONLY numeric characters." },
};
// clang-format on

// The table row of a field.
const NumberFieldRow& FindFieldRow(NumberField field) {
  for (const NumberFieldRow& row : NumberFieldRows) {
    if (row.Field == field) return row;
  }
  return NumberFieldRows[0];
}

// The message for a reader's status on a field, or nullptr when the status shows none.
const char* FindStatusMessage(const NumberFieldRow& row, EntryStatus status) {
  if (status == EntryOutOfRange) return row.OutOfRangeMessage;
  for (const StatusMessage& message : CommonMessages) {
    if (message.Status == status) return message.Text;
  }
  return nullptr;
}

// Empties the field's line from its value on, redraws its "]" and leaves the cursor at the value.
void PrepareFieldLine(const NumberFieldRow& row) {
  MoveCursor(FieldValueColumn, row.Row);
  ClearToLineEnd();
  MoveCursor(row.BracketColumn, row.Row);
  SetForeground(LightCyan);
  PutText("]");
  SetForeground(LightGreen);
  MoveCursor(FieldValueColumn, row.Row);
}

}  // namespace

EntryStatus ReadSmallNumber(int16_t& field) {
  ScratchText typed = {};
  ReadFieldLine(typed, WholeLine);
  ParsedNumber number = ParseNumber(typed);
  field = SmallFieldValue(number.Value);
  return ClassifyEntry(typed, number, 1, LargestColumn);
}

EntryStatus ReadRowCount(int32_t& field) {
  ScratchText typed = {};
  ReadFieldLine(typed, WholeLine);
  ParsedNumber number = ParseNumber(typed);
  field = number.Value;
  return ClassifyEntry(typed, number, FewestRows, MostRows);
}

void EnterNumberField(NumberField field) {
  const NumberFieldRow& row = FindFieldRow(field);
  SetCursorVisible(true);
  do {
    PrepareFieldLine(row);
    const char* message = FindStatusMessage(row, row.Read());
    if (message != nullptr) ShowStatus(message);
  } while (!row.Done());
  ClearStatus();
  SetCursorVisible(false);
  ShowForm();
}
