// Each port's language and settings, set once from a printers file before anything is printed.

#include "labels/port_languages.h"

#include "transport/printer_media.h"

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

// The media a job on settings' stock prints on, width x height in mm: a sheet's page, a roll's
// row of labels across with the gaps between.
void MediaSizeOfStock(const PortLanguageSettings& settings, double& width, double& height) {
  const Stock& stock = settings.Paper;
  if (stock.Kind == StockKind::Sheet) {
    width = stock.Sheet.PageWidthMm;
    height = stock.Sheet.PageHeightMm;
    return;
  }
  const int across = stock.Across > 0 ? stock.Across : 1;
  width = across * stock.LabelWidthMm + (across - 1) * settings.GapMm;
  height = stock.LabelHeightMm;
}

}  // namespace

void SetPortLanguage(int port, const LabelLanguage& language,
                     const PortLanguageSettings& settings) {
  if (port < 1 || port > PortCount) return;
  PortRows[port - 1] = {&language, settings};
  double width = 0, height = 0;
  if (language.NamesMedia) MediaSizeOfStock(settings, width, height);
  SetPortMediaSize(port, width, height);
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
