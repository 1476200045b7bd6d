// Texts listing the table's languages, their keys' values and their stock, from the rows.

#include "labels/language_texts.h"

#include <algorithm>

namespace {

// The kinds of stock as a fault names them.
struct StockKindName {
  StockKind Kind;
  const char* Name;
};

// clang-format off
constexpr StockKindName StockKindNames[] = {
  { StockKind::Continuous, "continuous" },
  { StockKind::Roll,       "roll"       },
  { StockKind::Sheet,      "sheet"      },
};
// clang-format on

}  // namespace

std::string ListedWords(const std::vector<std::string>& words, const char* conjunction) {
  std::string listed;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) listed += i + 1 == words.size() ? std::string(" ") + conjunction + " " : ", ";
    listed += words[i];
  }
  return listed;
}

std::string ListedLanguages(const char* conjunction, bool LanguageKeys::*key) {
  int count = 0;
  const LabelLanguage* const* languages = LabelLanguages(count);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    if (key == nullptr || languages[i]->Keys.*key) names.emplace_back(languages[i]->Name);
  }
  return ListedWords(names, conjunction);
}

std::vector<int> DpisFor(const LabelLanguage* language) {
  std::vector<int> dpis;
  int count = 0;
  const LabelLanguage* const* languages = LabelLanguages(count);
  for (int i = 0; i < count; ++i) {
    const LabelLanguage& row = *languages[i];
    if (!row.Keys.Dpi || (language != nullptr && language->Keys.Dpi && language != &row)) continue;
    for (const int* dpi = row.Keys.Dpis; *dpi != 0; ++dpi) dpis.push_back(*dpi);
  }
  std::sort(dpis.begin(), dpis.end());
  dpis.erase(std::unique(dpis.begin(), dpis.end()), dpis.end());
  return dpis;
}

std::string StockTakenBy(const LabelLanguage& language) {
  std::vector<std::string> kinds;
  for (const StockKindName& kind : StockKindNames) {
    if (language.TakesStock(kind.Kind)) kinds.emplace_back(kind.Name);
  }
  return ListedWords(kinds, "or") + " stock";
}
