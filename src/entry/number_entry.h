#pragma once
// Menu keys 6 to 8: the three numeric fields of the form.

// The numeric fields, in the order of their menu keys.
enum class NumberField { ColumnCount, StartColumn, RowCount };

// Reads the field on its form line until it holds a valid value.
void EnterNumberField(NumberField field);
