#pragma once
// The form file that the form on the terminal keeps: found once at the start (its chain of
// symbolic links checked, its folder opened, a killed run's temporary file removed, the file
// locked against a second run) and saved relative to that folder, never over a change made
// elsewhere, never through a link that was not there at the start, never into a read-only file.

#include <string>

#include "form/label_form.h"
#include "outcome/outcome.h"

// What a save did.
enum class FormSaveResult {
  Saved,           // the file holds the values
  ReadOnly,        // the file may not be written by this user: left as it is
  ChangedOnDisk,   // the file is not the one this run last read or wrote: left as it is
  ReplacedByLink,  // a link stands where the start found none, or another link
  Failed,          // the save went wrong; Reason says why
};

// The outcome of a save.
struct FormSaveOutcome {
  FormSaveResult Result = FormSaveResult::Saved;
  std::string Reason;  // for Failed: the system's words
};

// Finds and reads the form file at path for the form on the terminal, putting its values over
// form (which keeps its own where the file does not exist yet). The error stops the run: 66 for a
// link owned by a stranger or a file that cannot be read, 65 for an invalid one, 75 when another
// run holds the form.
Outcome OpenFormStore(const std::string& path, LabelFormRecord& form);

// Saves form to the form file: a new file in the folder found at the start, fsync, renamed over
// the old one, with the ending signals held until it is done. The old file's owner and mode are
// kept.
FormSaveOutcome SaveFormStore(const LabelFormRecord& form);
