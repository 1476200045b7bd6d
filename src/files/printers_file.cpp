// Printers files: each [LPTn] table checked key by key with toml++, the first fault by line
// reported as "FILE:LINE: LPTn: KEY: TEXT".

#include "files/printers_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "files/form_file.h"
#include "files/toml_reader.h"
#include "labels/language_texts.h"
#include "labels/port_languages.h"
#include "transport/printer_device.h"
#include "transport/printer_port_setup.h"

namespace {

// One fault found: the line it is on and what is wrong.
struct PrintersFault {
  int Line;
  std::string Text;
};

// The port tables a file may hold.
constexpr const char* PortTables[] = {"LPT1", "LPT2", "LPT3"};

// Largest gap or offset taken, in millimetres.
constexpr double LargestShiftMm = 100.0;

// The printers file of the whole machine.
constexpr const char SystemPrintersFile[] = "/etc/stikwell/printers.toml";

// What a port's table holds before it is checked as a whole.
struct PortKeys {
  int Line = 1;  // the table's header
  std::optional<std::string> Target, Language, Stock, Charset, Font;
  std::optional<int64_t> Dpi;
  std::optional<double> Gap;
  std::optional<double> OffsetRight, OffsetDown;
  // The line of each key given, for the faults found when the table is checked as a whole.
  int TargetLine = 0, LanguageLine = 0, StockLine = 0, CharsetLine = 0, FontLine = 0;
  int DpiLine = 0, GapLine = 0, OffsetLine = 0;
};

// A key that belongs to some languages only: which of a language's keys says it takes it.
struct LanguageKey {
  const char* Key;
  bool LanguageKeys::*Taken;
};

// clang-format off
constexpr LanguageKey LanguageOnlyKeys[] = {
  // key        taken when
  { "gap",      &LanguageKeys::Gap     },
  { "dpi",      &LanguageKeys::Dpi     },
  { "offset",   &LanguageKeys::Offset  },
  { "charset",  &LanguageKeys::Charset },
  { "font",     &LanguageKeys::Font    },
};

// What a language's characters are to a list.
struct CharactersCharset {
  LabelCharacters Characters;
  ListCharset Charset;
};

constexpr CharactersCharset CharactersCharsets[] = {
  { LabelCharacters::Ascii,   ListCharset::Ascii },
  { LabelCharacters::Cp437,   ListCharset::Cp437 },
  { LabelCharacters::Unicode, ListCharset::Utf8  },
};
// clang-format on

int LineOf(const toml::source_region& source) {
  return source.begin.line > 0 ? static_cast<int>(source.begin.line) : 1;
}

// The text with every byte outside printable ASCII shown as '?'.
std::string Shown(std::string_view text) {
  std::string shown(text);
  for (char& character : shown) {
    auto byte = static_cast<unsigned char>(character);
    if (byte < 0x20 || byte > 0x7E) character = '?';
  }
  return shown;
}

// True when text holds a control character, which no target, stock or font name has.
bool HoldsControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// A number, whole or not; null when node is neither.
std::optional<double> NumberOf(const toml::node& node) {
  if (const auto* whole = node.as_integer()) return static_cast<double>(whole->get());
  if (const auto* real = node.as_floating_point()) {
    if (std::isfinite(real->get())) return real->get();
  }
  return std::nullopt;
}

// A string of key; null after noting a fault.
std::optional<std::string> ReadString(const toml::node& node, int line, const std::string& key,
                                      std::vector<PrintersFault>& faults) {
  const auto* text = node.as_string();
  if (text == nullptr) {
    faults.push_back({line, key + ": must be a string"});
    return std::nullopt;
  }
  if (text->get().empty() || HoldsControl(text->get())) {
    faults.push_back({line, key + ": must be a text without control characters"});
    return std::nullopt;
  }
  return text->get();
}

// A millimetre value within the largest shift; null after noting a fault.
std::optional<double> ReadMm(const toml::node& node, int line, const std::string& key,
                             bool signedValue, std::vector<PrintersFault>& faults) {
  std::optional<double> value = NumberOf(node);
  const double lowest = signedValue ? -LargestShiftMm : 0.0;
  if (!value || *value < lowest || *value > LargestShiftMm) {
    faults.push_back({line, key + ": must be a number of mm from " +
                                std::to_string(static_cast<int>(lowest)) + " to 100"});
    return std::nullopt;
  }
  return value;
}

// A key whose value is a string: where its value and its line go.
struct StringKey {
  std::string_view Name;
  std::optional<std::string> PortKeys::*Value;
  int PortKeys::*Line;
};

// clang-format off
constexpr StringKey StringKeys[] = {
  // key         value                 line
  { "target",   &PortKeys::Target,   &PortKeys::TargetLine   },
  { "language", &PortKeys::Language, &PortKeys::LanguageLine },
  { "stock",    &PortKeys::Stock,    &PortKeys::StockLine    },
  { "charset",  &PortKeys::Charset,  &PortKeys::CharsetLine  },
  { "font",     &PortKeys::Font,     &PortKeys::FontLine     },
};
// clang-format on

// Reads one key of a port's table into keys.
void ReadPortKey(std::string_view name, const toml::node& node, int line, const std::string& port,
                 const LabelLanguage* language, PortKeys& keys,
                 std::vector<PrintersFault>& faults) {
  const std::string key = port + ": " + std::string(name);
  for (const StringKey& row : StringKeys) {
    if (name != row.Name) continue;
    keys.*row.Value = ReadString(node, line, key, faults);
    keys.*row.Line = line;
    return;
  }
  if (name == "dpi") {
    const auto* dpi = node.as_integer();
    keys.DpiLine = line;
    const std::vector<int> dpis = DpisFor(language);
    if (dpi == nullptr || std::find(dpis.begin(), dpis.end(), dpi->get()) == dpis.end()) {
      std::vector<std::string> words;
      words.reserve(dpis.size());
      for (int value : dpis) words.push_back(std::to_string(value));
      faults.push_back({line, key + ": must be " + ListedWords(words, "or")});
    } else {
      keys.Dpi = dpi->get();
    }
  } else if (name == "gap") {
    keys.GapLine = line;
    keys.Gap = ReadMm(node, line, key, false, faults);
  } else if (name == "offset") {
    keys.OffsetLine = line;
    const auto* pair = node.as_array();
    std::optional<double> right, down;
    if (pair != nullptr && pair->size() == 2) {
      right = NumberOf((*pair)[0]);
      down = NumberOf((*pair)[1]);
    }
    if (!right || !down || std::fabs(*right) > LargestShiftMm ||
        std::fabs(*down) > LargestShiftMm) {
      faults.push_back({line, key + ": must be [right, down] in mm, each from -100 to 100"});
    } else {
      keys.OffsetRight = right;
      keys.OffsetDown = down;
    }
  } else {
    faults.push_back({line, port + ": unknown key '" + Shown(name) + "'"});
  }
}

// The line of a key that belongs to some languages only, 0 when the table does not give it.
int LineOfKey(const PortKeys& keys, std::string_view key) {
  const std::pair<std::string_view, int> lines[] = {{"gap", keys.GapLine},
                                                    {"dpi", keys.DpiLine},
                                                    {"offset", keys.OffsetLine},
                                                    {"charset", keys.CharsetLine},
                                                    {"font", keys.FontLine}};
  for (const auto& [name, line] : lines) {
    if (name == key) return line;
  }
  return 0;
}

// Checks a port's keys together and makes its entry; false after noting a fault.
bool MakeEntry(const PortKeys& keys, int port, PrinterPortEntry& entry,
               std::vector<PrintersFault>& faults) {
  const std::string name = PortTables[port - 1];
  if (!keys.Target) {
    if (keys.TargetLine == 0) faults.push_back({keys.Line, name + ": target: is required"});
    return false;
  }
  if (keys.Target->size() >= static_cast<size_t>(ConfiguredTargetSize)) {
    faults.push_back({keys.TargetLine, name + ": target: too long"});
    return false;
  }
  if (const char* problem = CheckTargetName(keys.Target->c_str())) {
    faults.push_back({keys.TargetLine, name + ": target: " + problem});
    return false;
  }
  entry.Port = port;
  entry.Target = *keys.Target;
  const std::string language = keys.Language.value_or(TextLanguage().Name);
  entry.Language = FindLabelLanguage(language.c_str());
  if (entry.Language == nullptr) {
    faults.push_back({keys.LanguageLine, name + ": language: must be " + ListedLanguages("or")});
    return false;
  }
  const LanguageKeys& taken = entry.Language->Keys;
  for (const LanguageKey& row : LanguageOnlyKeys) {
    if (!(taken.*row.Taken) && LineOfKey(keys, row.Key) != 0) {
      faults.push_back({LineOfKey(keys, row.Key), name + ": " + row.Key + ": only for " +
                                                      ListedLanguages("and", row.Taken) +
                                                      " printers"});
      return false;
    }
  }
  PortLanguageSettings& settings = entry.Settings;
  const int stockLine = keys.StockLine != 0 ? keys.StockLine : keys.Line;
  if (!keys.Stock && taken.DefaultStock == nullptr) {
    if (keys.StockLine == 0)
      faults.push_back({keys.Line, name + ": stock: is required for " + language});
    return false;
  }
  if (!ChooseStock(keys.Stock ? *keys.Stock : std::string(taken.DefaultStock), settings.Paper)) {
    faults.push_back({stockLine, name + ": stock: '" + Shown(*keys.Stock) +
                                     "' is not a stock name or a size such as 89x28mm or 4x1in; " +
                                     StockNameHint(*keys.Stock)});
    return false;
  }
  if (!entry.Language->TakesStock(settings.Paper.Kind)) {
    faults.push_back(
        {stockLine, name + ": stock: " + language + " prints on " + StockTakenBy(*entry.Language)});
    return false;
  }
  if (keys.Charset && *keys.Charset != "ascii" && *keys.Charset != "cp437") {
    faults.push_back({keys.CharsetLine, name + ": charset: must be ascii or cp437"});
    return false;
  }
  if (keys.Font && keys.Font->size() >= sizeof settings.Font) {
    faults.push_back({keys.FontLine, name + ": font: too long"});
    return false;
  }
  settings.Dpi = static_cast<int>(keys.Dpi.value_or(taken.DefaultDpi));
  settings.GapMm = keys.Gap.value_or(settings.GapMm);
  settings.OffsetRightMm = keys.OffsetRight.value_or(0);
  settings.OffsetDownMm = keys.OffsetDown.value_or(0);
  settings.Cp437 = keys.Charset.value_or("ascii") == "cp437";
  if (keys.Font) std::memcpy(settings.Font, keys.Font->c_str(), keys.Font->size() + 1);
  return true;
}

// The port number of a table's name (any case), or 0.
int PortOfTable(std::string_view name) {
  for (int port = 1; port <= 3; ++port) {
    const std::string_view table = PortTables[port - 1];
    if (name.size() == table.size() &&
        std::equal(name.begin(), name.end(), table.begin(),
                   [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
      return port;
  }
  return 0;
}

// Checks the parsed document into entries; the faults found, in any order.
std::vector<PrintersFault> ReadPrintersTable(const toml::table& document,
                                             std::vector<PrinterPortEntry>& entries) {
  std::vector<PrintersFault> faults;
  bool seen[3] = {};
  for (const auto& [key, node] : document) {
    const int line = LineOf(key.source());
    const int port = PortOfTable(key.str());
    if (port != 0 && seen[port - 1]) {
      faults.push_back({line, std::string(PortTables[port - 1]) + ": given twice"});
      continue;
    }
    if (port != 0) seen[port - 1] = true;
    if (port == 0) {
      faults.push_back(
          {line, "unknown key '" + Shown(key.str()) + "' (the tables are LPT1, LPT2 and LPT3)"});
      continue;
    }
    const toml::table* table = node.as_table();
    const std::string name = PortTables[port - 1];
    if (table == nullptr) {
      faults.push_back({line, name + ": must be a table"});
      continue;
    }
    PortKeys keys;
    keys.Line = LineOf(node.source());
    const auto* named = table->get_as<std::string>("language");
    const LabelLanguage* language =
        named != nullptr ? FindLabelLanguage(named->get().c_str()) : &TextLanguage();
    for (const auto& [portKey, value] : *table)
      ReadPortKey(portKey.str(), value, LineOf(portKey.source()), name, language, keys, faults);
    PrinterPortEntry entry;
    if (MakeEntry(keys, port, entry, faults)) entries.push_back(entry);
  }
  return faults;
}

// Whether a default printers file stands at path; one whose folder cannot be searched is passed
// over with a warning, since the user did not name it.
bool DefaultExists(const std::string& path, std::vector<std::string>* warnings) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) return true;
  if (errno == ENOENT) return false;
  if (warnings != nullptr)
    warnings->push_back("warning: " + path + ": " + std::strerror(errno) + "; going on without it");
  return false;
}

// The warning for a port's target that is a path reading as HOST:PORT, where where is the place
// the target was given ("FILE:LINE: LPT1: target", "STIKWELL_LPT1").
std::string NetworkPathWarning(const std::string& where, const std::string& target) {
  return "warning: " + where + ": '" + target +
         "' is written to a file of that name; a printer at that address is socket://" + target;
}

// The variables that give the ports their targets.
constexpr const char* PortVariables[] = {"STIKWELL_LPT1", "STIKWELL_LPT2", "STIKWELL_LPT3"};

// Checks the targets STIKWELL_LPT1..3 give: the failure (65) of one that names no target it
// can be, else the warnings of those that may be mistakes.
Outcome CheckPortVariables() {
  Outcome checked;
  for (int port = 1; port <= 3; ++port) {
    const char* variable = PortVariables[port - 1];
    const char* set = std::getenv(variable);
    if (set == nullptr || !PortSetByEnvironment(port)) continue;
    const std::string value = set;
    if (const char* problem = CheckTargetName(value.c_str()))
      return Failure(ExitDataError, std::string(variable) + ": '" + value + "': " + problem);
    if (LooksLikeNetworkPrinter(value.c_str()))
      checked.Reasons.push_back(NetworkPathWarning(variable, value));
  }
  return checked;
}

}  // namespace

PrintersFileRead ReadPrintersFile(const std::string& path) {
  PrintersFileRead read;
  std::string text;
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  std::string reason = descriptor < 0 ? std::strerror(errno) : ReadFormDescriptor(descriptor, text);
  // The printers file names the printers: it is never one of them, nor what a preview replaces.
  struct stat info {};
  if (descriptor >= 0 && fstat(descriptor, &info) == 0)
    KeepFileFromPrinting(info.st_dev, info.st_ino, "the printers file");
  if (descriptor >= 0) close(descriptor);
  if (!reason.empty()) {
    read.Error = Failure(ExitNoInput, path + ": " + reason);
    return read;
  }
  return ParsePrintersText(path, text);
}

PrintersFileRead ParsePrintersText(const std::string& path, const std::string& text) {
  PrintersFileRead read;
  std::vector<PrintersFault> faults;
  try {
    toml::table document = toml::parse(text, path);
    faults = ReadPrintersTable(document, read.Ports);
    for (const PrinterPortEntry& entry : read.Ports) {
      if (!LooksLikeNetworkPrinter(entry.Target.c_str())) continue;
      const auto* table = document.get_as<toml::table>(PortTables[entry.Port - 1]);
      const toml::node* target = table != nullptr ? table->get("target") : nullptr;
      const int line = target != nullptr ? LineOf(target->source()) : 1;
      read.Warnings.push_back(NetworkPathWarning(
          path + ":" + std::to_string(line) + ": " + PortTables[entry.Port - 1] + ": target",
          entry.Target));
    }
  } catch (const toml::parse_error& error) {
    faults.push_back({LineOf(error.source()), std::string(error.description())});
  }
  if (faults.empty()) return read;
  auto first = std::min_element(
      faults.begin(), faults.end(),
      [](const PrintersFault& a, const PrintersFault& b) { return a.Line < b.Line; });
  read.Ports.clear();
  read.Warnings.clear();
  read.Error =
      Failure(ExitDataError, path + ":" + std::to_string(first->Line) + ": " + Shown(first->Text));
  return read;
}

std::optional<std::string> FindPrintersFile(const std::optional<std::string>& given,
                                            std::vector<std::string>* warnings) {
  if (given) return given;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::string user;
  if (config != nullptr && config[0] == '/') {
    user = std::string(config) + "/stikwell/printers.toml";
  } else if (home != nullptr && home[0] == '/') {
    user = std::string(home) + "/.config/stikwell/printers.toml";
  }
  if (!user.empty() && DefaultExists(user, warnings)) return user;
  if (DefaultExists(SystemPrintersFile, warnings)) return std::string(SystemPrintersFile);
  return std::nullopt;
}

Outcome LoadPrinters(const std::optional<std::string>& given) {
  Outcome loaded = CheckPortVariables();
  if (loaded.Failed()) return loaded;
  std::optional<std::string> path = FindPrintersFile(given, &loaded.Reasons);
  if (!path) return loaded;
  PrintersFileRead read = ReadPrintersFile(*path);
  if (read.Error.Failed()) return read.Error;
  loaded.Reasons.insert(loaded.Reasons.end(), read.Warnings.begin(), read.Warnings.end());
  for (const PrinterPortEntry& entry : read.Ports) {
    if (PortSetByEnvironment(entry.Port)) continue;
    ConfigurePrinterPort(entry.Port, entry.Target.c_str(), entry.Language->StatusQuery);
    SetPortLanguage(entry.Port, *entry.Language, entry.Settings);
  }
  return loaded;
}

ListCharset PortListCharset(int port) {
  const LabelCharacters characters = PortLanguage(port).Characters(PortSettings(port));
  for (const CharactersCharset& row : CharactersCharsets) {
    if (row.Characters == characters) return row.Charset;
  }
  return ListCharset::Ascii;
}
