#pragma once
// What makes a field's value valid: the rules every entry of the form applies, shared with
// anything else that fills the form.

#include <cstdint>

#include "form/label_geometry.h"

// Largest column count or starting column: the positions across the stock; and the most that the
// two may add up to, so that the last label printed stands in the last position.
inline constexpr int LargestColumn = MaxLabelColumns;
inline constexpr int LargestColumnSum = MaxLabelColumns + 1;

// Limits of the amount to print.
inline constexpr int32_t FewestRows = 1;
inline constexpr int32_t MostRows = 99999;

// Whether a message line may hold character: the printable ASCII characters the editor types.
bool MessageCharAllowed(unsigned char character);

// Whether a column count or a starting column on its own is in 1..9.
bool ColumnValueFits(int32_t value);

// Whether a column count and a starting column together fit on the stock.
bool ColumnsFit(int columns, int start);

// Whether an amount to print is in 1..99999.
bool RowCountFits(int32_t rows);
