#pragma once
// Reading the emulated screen as readable text: code page 437 box pieces and guillemets become
// their Unicode characters, colours one hex digit of the foreground per cell.

#include <string>

// Row row of the screen (columns 1..80) as UTF-8 text.
std::string ScreenRowGlyphs(int row);

// Row row of the screen as one foreground hex digit per cell, or '?' where the background is not
// black.
std::string ScreenRowColours(int row);

// The whole 80x25 screen, rows joined by new lines, in both forms.
std::string ScreenGlyphs();
std::string ScreenColours();

// Lines of a text file under tests/data.
std::string ReadTestData(const std::string& name);
