#pragma once
// Texts that name the limits of the form's values, made at compile time from the constants of the
// label's geometry and the fields' rules, so that a limit is spelled in one place only. They stay
// plain character strings for the option table and the fault texts.

#include <cstddef>

#include "entry/field_rules.h"
#include "form/label_geometry.h"

// A string literal as a template argument.
template <size_t N>
struct TextPattern {
  char Chars[N] = {};
  // Takes the literal's characters, its NUL included.
  constexpr TextPattern(const char (&text)[N]) {
    for (size_t i = 0; i < N; ++i) Chars[i] = text[i];
  }
};

// The places of a pattern, each '%' of it.
template <size_t N>
constexpr size_t PatternPlaces(const TextPattern<N>& pattern) {
  size_t places = 0;
  for (char character : pattern.Chars) places += character == '%' ? 1 : 0;
  return places;
}

// The characters of value (0 or more) in decimal.
constexpr size_t DecimalLength(int value) {
  size_t length = 1;
  for (; value >= 10; value /= 10) ++length;
  return length;
}

// The length of Pattern filled with Values, its NUL included.
template <TextPattern Pattern, int... Values>
constexpr size_t FilledLength() {
  static_assert(PatternPlaces(Pattern) == sizeof...(Values), "one value for each '%'");
  const int values[sizeof...(Values) + 1] = {Values...};
  size_t length = 0;
  size_t next = 0;
  for (char character : Pattern.Chars)
    length += character == '%' ? DecimalLength(values[next++]) : 1;
  return length;
}

// The characters of a filled pattern, NUL-terminated.
template <size_t N>
struct FilledChars {
  char Chars[N] = {};
};

// Pattern with each '%' replaced by the next of Values in decimal.
template <TextPattern Pattern, int... Values>
constexpr FilledChars<FilledLength<Pattern, Values...>()> FillPattern() {
  const int values[sizeof...(Values) + 1] = {Values...};
  FilledChars<FilledLength<Pattern, Values...>()> filled;
  size_t at = 0;
  size_t next = 0;
  for (char character : Pattern.Chars) {
    if (character != '%') {
      filled.Chars[at++] = character;
      continue;
    }
    int value = values[next++];
    const size_t length = DecimalLength(value);
    for (size_t digit = length; digit > 0; --digit, value /= 10)
      filled.Chars[at + digit - 1] = static_cast<char>('0' + value % 10);
    at += length;
  }
  return filled;
}

// Pattern filled with Values, made once at compile time; its Chars are the text.
template <TextPattern Pattern, int... Values>
inline constexpr auto FilledText = FillPattern<Pattern, Values...>();

// The range of a column count or a starting column, and of the amount to print.
inline constexpr const char* ColumnRangeText = FilledText<"1 to %", LargestColumn>.Chars;
inline constexpr const char* AmountRangeText = FilledText<"% to %", FewestRows, MostRows>.Chars;

// The fault of a column count and a starting column that do not fit together.
inline constexpr const char* ColumnsFitFault =
    FilledText<"columns + start must be at most %", LargestColumnSum>.Chars;
