// Texts listing the table's languages, their keys' values and their stock, from the rows.

#include "labels/language_texts.h"

#include <algorithm>
#include <cctype>

#include "labels/stock_table.h"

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

// The most letters apart a name may be from a stock name to be taken as meant for it.
constexpr size_t NearLetters = 2;

// text in lower case with only its letters and digits, so that "L7160" and "Avery L-7160" read
// alike.
std::string Folded(std::string_view text) {
  std::string folded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0) folded += static_cast<char>(std::tolower(byte));
  }
  return folded;
}

// How many letters must change, be added or be left out to make a into b.
size_t LettersApart(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string StockNameHint(std::string_view name) {
  int count = 0;
  const Stock* rows = StockRows(count);
  const std::string given = Folded(name);
  const char* nearest = nullptr;
  size_t best = NearLetters + 1;
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    names.emplace_back(rows[i].Name);
    const std::string row = Folded(rows[i].Name);
    size_t apart = LettersApart(given, row);
    // A name held whole by a stock name ("l7160" in "averyl7160") is that stock's short name.
    if (given.size() >= 4 && row.find(given) != std::string::npos) apart = 0;
    if (apart < best) {
      best = apart;
      nearest = rows[i].Name;
    }
  }
  if (nearest != nullptr && !given.empty()) return std::string("did you mean ") + nearest + "?";
  // A size without its unit.
  Stock size;
  if (ChooseStock(std::string(name) + "mm", size))
    return "did you mean " + std::string(name) + "mm?";
  return "the stock names are " + ListedWords(names, "and");
}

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
