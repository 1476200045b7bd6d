// The fields changed in the form, and the file's values merged with them.

#include "cli/form_changes.h"

#include "entry/field_rules.h"
#include "files/form_values.h"

void NoteChangedFields(const LabelFormRecord& before, const LabelFormRecord& after,
                       ChangedFields& changed) {
  for (int n = 1; n <= MessageLineCount; ++n) {
    if (MessageLineText(before, n) != MessageLineText(after, n)) changed.Lines[n - 1] = true;
  }
  changed.Columns |= before.ColumnCount != after.ColumnCount;
  changed.Start |= before.StartColumn != after.StartColumn;
  changed.Amount |= before.RowCount != after.RowCount;
  changed.Port |= PortName(before) != PortName(after);
}

LabelFormRecord MergeChangedFields(const LabelFormRecord& file, const LabelFormRecord& form,
                                   const ChangedFields& changed) {
  LabelFormRecord merged = file;
  for (int n = 0; n < MessageLineCount; ++n) {
    if (changed.Lines[n]) merged.MessageLine[n] = form.MessageLine[n];
  }
  if (changed.Columns) merged.ColumnCount = form.ColumnCount;
  if (changed.Start) merged.StartColumn = form.StartColumn;
  if (!ColumnsFit(merged.ColumnCount, merged.StartColumn)) {
    merged.ColumnCount = form.ColumnCount;
    merged.StartColumn = form.StartColumn;
  }
  if (changed.Amount) merged.RowCount = form.RowCount;
  if (changed.Port) {
    merged.PrinterName = form.PrinterName;
    merged.PrinterIndex = form.PrinterIndex;
  }
  return merged;
}
