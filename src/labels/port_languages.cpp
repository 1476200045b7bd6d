// Each port's language and settings, set once from a printers file before anything is printed.

#include "labels/port_languages.h"

namespace {

// Ports LPT1..LPT3.
constexpr int PortCount = 3;

// A port's language and settings.
struct PortLanguageRow {
  const LabelLanguage* Language = nullptr;  // null: text
  PortLanguageSettings Settings;
};

PortLanguageRow PortRows[PortCount];

// The settings of a text port: continuous stock.
PortLanguageSettings TextSettings() {
  PortLanguageSettings settings;
  settings.Paper = ContinuousStockRow();
  return settings;
}

const PortLanguageSettings DefaultSettings = TextSettings();

}  // namespace

void SetPortLanguage(int port, const LabelLanguage& language,
                     const PortLanguageSettings& settings) {
  if (port < 1 || port > PortCount) return;
  PortRows[port - 1] = {&language, settings};
}

const LabelLanguage& PortLanguage(int port) {
  if (port < 1 || port > PortCount || PortRows[port - 1].Language == nullptr) return TextLanguage();
  return *PortRows[port - 1].Language;
}

const PortLanguageSettings& PortSettings(int port) {
  if (port < 1 || port > PortCount || PortRows[port - 1].Language == nullptr)
    return DefaultSettings;
  return PortRows[port - 1].Settings;
}
