// The table of printer languages, looked up by name.

#include <cstring>

#include "labels/label_language.h"

extern const LabelLanguage TextLanguageRow;
extern const LabelLanguage ZplLanguageRow;
extern const LabelLanguage PdfLanguageRow;
extern const LabelLanguage TsplLanguageRow;
extern const LabelLanguage EplLanguageRow;

namespace {

// clang-format off
const LabelLanguage* const LanguageRows[] = {
  &TextLanguageRow,  // the plain text of continuous stock
  &ZplLanguageRow,   // Zebra ZPL II
  &PdfLanguageRow,   // PDF pages for driver queues and office printers
  &TsplLanguageRow,  // TSC TSPL/TSPL2
  &EplLanguageRow,   // Zebra EPL2
};
// clang-format on

}  // namespace

const LabelLanguage* FindLabelLanguage(const char* name) {
  for (const LabelLanguage* language : LanguageRows) {
    if (std::strcmp(language->Name, name) == 0) return language;
  }
  return nullptr;
}

const LabelLanguage* const* LabelLanguages(int& count) {
  count = static_cast<int>(sizeof LanguageRows / sizeof LanguageRows[0]);
  return LanguageRows;
}

const LabelLanguage& TextLanguage() { return TextLanguageRow; }
