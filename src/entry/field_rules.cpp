// The rules of the field values, shared by the entries and by everything that fills the form.

#include "entry/field_rules.h"

#include "entry/line_editor.h"

bool MessageCharAllowed(unsigned char character) {
  return character >= KeyCodeFirstPrintable && character <= KeyCodeLastPrintable;
}

bool ColumnValueFits(int32_t value) { return value >= 1 && value <= LargestColumn; }

bool ColumnsFit(int columns, int start) {
  return columns >= 1 && start >= 1 && columns + start <= LargestColumnSum;
}

bool RowCountFits(int32_t rows) { return rows >= FewestRows && rows <= MostRows; }
