// Choosing a CSV list's delimiter from its name and its first line.

#include "lists/csv_delimiter.h"

#include "lists/label_list.h"

char ChooseDelimiter(char given, const std::string& path, std::string_view firstLine) {
  if (given != 0) return given;
  if (HasSuffix(path, ".tsv")) return '\t';
  long semicolons = 0;
  long commas = 0;
  bool quoted = false;
  for (char c : firstLine) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    semicolons += c == ';' ? 1 : 0;
    commas += c == ',' ? 1 : 0;
  }
  return semicolons > commas ? ';' : ',';
}
