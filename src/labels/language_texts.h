#pragma once
// The words a fault uses for the languages of the table: their names, the languages that take a
// printers-file key, the resolutions a dpi may be and the stock a language prints on, each built
// from the rows, so that a new row is named wherever the others are.

#include <string>
#include <string_view>
#include <vector>

#include "labels/label_language.h"

// The words as a sentence lists them: "a", "a and b", "a, b and c", with conjunction.
std::string ListedWords(const std::vector<std::string>& words, const char* conjunction);

// The names of the languages in the table's order, listed with conjunction: all of them, or with
// key those that take that printers-file key ("zpl, tspl and epl").
std::string ListedLanguages(const char* conjunction, bool LanguageKeys::*key = nullptr);

// The resolutions a dpi key may give for language (null: one the table does not have), in
// order: its own when it takes the key, else those of every language that does.
std::vector<int> DpisFor(const LabelLanguage* language);

// What a stock name that the table does not have is told: the nearest name of the table ("did
// you mean avery-l7160?") when one is near (the same ignoring case and punctuation, holding it
// whole, or a letter or two apart), else a size given without its unit, else all the names.
std::string StockNameHint(std::string_view name);

// The stock language prints on, as a fault says it: "roll or sheet stock".
std::string StockTakenBy(const LabelLanguage& language);
