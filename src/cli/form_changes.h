#pragma once
// The fields changed in the form on the terminal, and the values a save writes: the file's own
// values with those fields taken from the form, so that a value that came only from an option
// (--line1, --columns, ...) is never written.

#include "form/label_form.h"

// Which fields an entry of the form has changed since the start.
struct ChangedFields {
  bool Lines[MessageLineCount] = {};  // message lines 1..5
  bool Columns = false;               // labels across
  bool Start = false;                 // starting column
  bool Amount = false;                // label rows
  bool Port = false;                  // printer port
};

// Marks in changed every field whose value differs between before and after.
void NoteChangedFields(const LabelFormRecord& before, const LabelFormRecord& after,
                       ChangedFields& changed);

// The values to save: file's, with each changed field from form. Columns and start go together
// when the file's other value would not fit the changed one.
LabelFormRecord MergeChangedFields(const LabelFormRecord& file, const LabelFormRecord& form,
                                   const ChangedFields& changed);
