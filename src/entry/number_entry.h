#pragma once
// Menu keys 6 to 8: the three numeric fields of the form.

#include <cstdint>

#include "entry/number_parse.h"

// The numeric fields, in the order of their menu keys.
enum class NumberField { ColumnCount, StartColumn, RowCount };

// Reads the field on its form line until it holds a valid value.
void EnterNumberField(NumberField field);

// Reads a line, keeps its first 5 characters and stores the low 16 bits of their value in field.
EntryStatus ReadSmallNumber(int16_t& field);

// Reads a line, keeps its first 5 characters and stores their whole value in field.
EntryStatus ReadRowCount(int32_t& field);
