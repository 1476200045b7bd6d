// The form on the terminal with its form file: the save hook the menu loop calls after a change.

#include "cli/form_session.h"

#include "app/program.h"
#include "base/utf8.h"
#include "cli/form_save.h"
#include "platform/text_console.h"
#include "screen/form_screen.h"

namespace {

// Where the form is kept, and whether the last save failed (its message is on the status line).
struct FormSessionState {
  std::string Path;
  bool LastSaveFailed = false;
};

FormSessionState Session;

// Characters of the status line from its start column to the form window's right edge, less one
// so that the text never wraps.
constexpr int StatusWidth = FormWindowRight - FormWindowLeft + 1 - StatusColumn;

// Saves the form; tells a failure on the status line, and wipes it once a save works again.
void SaveChangedForm() {
  Outcome saved = SaveFormFile(Session.Path, LabelForm);
  if (saved.Failed()) {
    ShowStatus(SaveFailureText(Session.Path, saved.Reasons.front(), StatusWidth).c_str());
    Session.LastSaveFailed = true;
  } else if (Session.LastSaveFailed) {
    ClearStatus();
    Session.LastSaveFailed = false;
  }
}

}  // namespace

std::string SaveFailureText(const std::string& path, const std::string& reason, int width) {
  std::string text = "Cannot save " + path + ": " + reason;
  MaskControls(text.data(), false);
  if (static_cast<int>(text.size()) > width) text.resize(static_cast<size_t>(width));
  return text;
}

void RunFormSavedTo(const std::string& path, const LabelFormRecord& start) {
  Session.Path = path;
  SetFormChangeHook(SaveChangedForm);
  RunProgramFrom(start);
}
