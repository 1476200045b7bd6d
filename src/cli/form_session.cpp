// The form on the terminal with its form file: the save hook the menu loop calls after a change.

#include "cli/form_session.h"

#include "app/program.h"
#include "cli/form_changes.h"
#include "files/form_store.h"
#include "outcome/outcome.h"
#include "platform/text_console.h"
#include "screen/form_screen.h"

namespace {

// Where the form is kept, what the file holds, and what the status line says of it.
struct FormSessionState {
  std::string Path;           // FORM as given
  LabelFormRecord File = {};  // the file's values as last read or saved
  ChangedFields Changed;      // the fields changed in the form since the start
  bool MessageShown = false;  // a save's message is on the status line
  bool ReadOnlyTold = false;  // the status line has said that the form is read-only
};

FormSessionState Session;

// Characters of the status line from its start column to the form window's right edge, less one
// so that the text never wraps.
constexpr int StatusWidth = FormWindowRight - FormWindowLeft + 1 - StatusColumn;

// Shows text on the status line as a save's message.
void ShowSaveMessage(const std::string& text) {
  ShowStatus(FormStatusText(text, StatusWidth).c_str());
  Session.MessageShown = true;
}

// The status line after a save: a message for what stopped it, or the last message wiped once a
// save works again. That the form is read-only is said once.
void TellSaveOutcome(const FormSaveOutcome& outcome) {
  const std::string& path = Session.Path;
  switch (outcome.Result) {
    case FormSaveResult::Saved:
      if (Session.MessageShown) ClearStatus();
      Session.MessageShown = false;
      return;
    case FormSaveResult::ReadOnly:
      if (!Session.ReadOnlyTold)
        ShowStatus(
            FormStatusText(path + " is read-only; changes are not saved", StatusWidth).c_str());
      Session.ReadOnlyTold = true;
      return;
    case FormSaveResult::ChangedOnDisk:
      return ShowSaveMessage(path + " changed on disk; not saved");
    case FormSaveResult::ReplacedByLink:
      return ShowSaveMessage("Cannot save " + path + ": it was replaced by a link");
    case FormSaveResult::Failed:
      return ShowSaveMessage("Cannot save " + path + ": " + outcome.Reason);
  }
}

// Saves the file's values with the fields changed in the form since before, and tells what
// stopped it.
void SaveChangedForm(const LabelFormRecord& before) {
  NoteChangedFields(before, LabelForm, Session.Changed);
  const LabelFormRecord values = MergeChangedFields(Session.File, LabelForm, Session.Changed);
  FormSaveOutcome outcome = SaveFormStore(values);
  if (outcome.Result == FormSaveResult::Saved) Session.File = values;
  TellSaveOutcome(outcome);
}

}  // namespace

std::string FormStatusText(const std::string& text, int width) {
  std::string shown = ShownText(text);
  for (char& character : shown) {
    if (static_cast<unsigned char>(character) > 0x7E) character = '?';
  }
  if (static_cast<int>(shown.size()) > width) shown.resize(static_cast<size_t>(width));
  return shown;
}

void RunFormSavedTo(const std::string& path, const LabelFormRecord& file,
                    const LabelFormRecord& start) {
  Session.Path = path;
  Session.File = file;
  SetFormChangeHook(SaveChangedForm);
  RunProgramFrom(start);
}
