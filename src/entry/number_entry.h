#pragma once
// Menu keys 6 to 8: the three numeric fields of the form.

#include <cstdint>

#include "entry/number_parse.h"

// The numeric fields, in the order of their menu keys.
enum class NumberField { ColumnCount, StartColumn, RowCount };

// Reads the field on its form line until it holds a valid value.
void EnterNumberField(NumberField field);

// Reads a line and stores its value in field (0 when the value does not fit 16 bits); the whole
// line counts, so a value outside 1..9 is out of range however it was typed.
EntryStatus ReadSmallNumber(int16_t& field);

// Reads a line and stores its whole value in field; a value outside 1..99999 is out of range.
EntryStatus ReadRowCount(int32_t& field);
