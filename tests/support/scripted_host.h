#pragma once
// The scripted host: the real console core and program logic on an emulated screen, with keys
// taken from a script. When the program waits for a key and the script is empty, ScriptEnded is
// thrown; when it ends, ProgramEnded is thrown with its exit code.

#include <cstdint>
#include <initializer_list>
#include <string>

// Thrown by the scripted HostEndProgram.
struct ProgramEnded {
  int ExitCode;
};

// Thrown when the program waits for a key that the script does not have.
struct ScriptEnded {};

// Resets the console to a fresh screen of the given size, attaches it, empties the key script and
// the report, and sets LabelForm to its defaults.
void StartScriptedConsole(int columns = 80, int rows = 25, bool monochrome = false);

// StartScriptedConsole at 80 by 25, then the form drawn and shown as at the program's start.
void StartScriptedForm();

// Appends key words to the script.
void ScriptKeys(std::initializer_list<uint16_t> keyWords);

// Appends the key words a US keyboard gives for each byte of text ('\r' is Enter, '\x1b' Esc).
void ScriptText(const std::string& text);

// Once the script is empty, keys come from source (null: ScriptEnded is thrown, as before).
void SetScriptedKeySource(uint16_t (*source)());

// Key words still waiting in the script.
int ScriptedKeysLeft();

// The report line of the last HostEndProgram, empty when there was none.
std::string LastReportLine();

// Empties the BIOS keyboard buffer.
void EmptyKeyQueue();

// How often the console was flushed to the host, and how often a print job began and ended.
int FlushCount();
int PrintJobsBegun();
int PrintJobsEnded();

// The characters of screen row row from column from to column to (screen coordinates), as bytes.
std::string ScreenText(int row, int from = 1, int to = 80);

// ScreenText of row from column from to 78 (the form window's right edge), without its trailing
// blanks.
std::string TrimmedRow(int row, int from);

// Attribute of the cell at screen position (column, row).
uint8_t ScreenAttr(int column, int row);
