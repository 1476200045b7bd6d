#pragma once
// Everything the user sees of the form: the frames, the fixed texts, the field values, the status
// line and the cursor.

#include <cstdint>

// Colours of the PC text screen, by number.
enum PcColour : int {
  Black = 0,
  Blue = 1,
  LightGrey = 7,
  LightGreen = 10,
  LightCyan = 11,
  LightMagenta = 13,
  Yellow = 14,
};

// The form window, in screen coordinates; every form position is relative to its top-left.
inline constexpr int FormWindowLeft = 6;
inline constexpr int FormWindowTop = 6;
inline constexpr int FormWindowRight = 78;
inline constexpr int FormWindowBottom = 24;

// Window column at which every field value starts, just after its "[".
inline constexpr int FieldValueColumn = 21;

// Window row of the status line, and of the second status line below it.
inline constexpr int StatusRow = 17;
inline constexpr int SecondStatusRow = 18;
inline constexpr int StatusColumn = 6;

// Shows or hides the hardware cursor through the BIOS cursor shape.
void SetCursorVisible(bool visible);

// Frames of double or single lines, relative to the active window; nothing is drawn for a frame
// that is empty, starts left of or above the screen, or reaches past row 25 or the screen width.
void DrawDoubleBox(int16_t left, int16_t top, int16_t right, int16_t bottom);
void DrawSingleBox(int16_t left, int16_t top, int16_t right, int16_t bottom);

// The first full drawing of the screen; leaves the form window active.
void DrawScreen();

// Rewrites every label and value of the form from LabelForm; leaves the status line alone.
void ShowForm();

// Writes one message on the status line in light magenta; ClearStatus empties that line.
void ShowStatus(const char* text);
void ClearStatus();
