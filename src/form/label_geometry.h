#pragma once
// The label's geometry, named once: what every label of the stock holds and where the labels of
// one row stand. The sheet, the screen, the entry rules and the lists all take their sizes here.

// clang-format off
inline constexpr int LabelLineWidth   = 34;  // characters of one label line
inline constexpr int MessageLineCount = 5;   // text lines on every label
inline constexpr int PositionPitch    = 36;  // characters from one label position to the next
inline constexpr int MaxLabelColumns  = 9;   // label positions across the stock
// clang-format on

// Blanks between one label's line and the next position.
inline constexpr int LabelGap = PositionPitch - LabelLineWidth;

// Line ends of a label row: CR LF after lines 1 to 4; LF CR LF after line 5, which adds the empty
// line between label rows.
inline constexpr unsigned char LineEnd[] = {'\r', '\n'};
inline constexpr unsigned char RowEnd[] = {'\n', '\r', '\n'};
