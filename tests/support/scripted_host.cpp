// The scripted host: keys come from a script, the screen is only the console's cell buffer.

#include "support/scripted_host.h"

#include <deque>

#include "form/label_form.h"
#include "platform/console_host.h"
#include "platform/key_queue.h"
#include "platform/key_words.h"
#include "platform/text_console.h"
#include "screen/form_screen.h"
#include "transport/printer_device.h"

namespace {

struct ScriptedHostState {
  int Columns = 80;
  int Rows = 25;
  bool Monochrome = false;
  std::deque<uint16_t> Script;
  std::string Report;
  int Flushes = 0;
  int JobsBegun = 0;
  int JobsEnded = 0;
  bool Printing = false;
  uint16_t (*KeySource)() = nullptr;
};

ScriptedHostState Scripted;

}  // namespace

void HostAttach(int& columns, int& rows, bool& monochrome) {
  IgnoreWriteSignals();
  columns = Scripted.Columns;
  rows = Scripted.Rows;
  monochrome = Scripted.Monochrome;
}

void HostFlush() {
  ++Scripted.Flushes;
  unsigned char discard[256];
  while (TakeConsoleStream(discard, sizeof discard) > 0) {
  }
}

void HostWaitForKey() {
  HostFlush();
  if (Scripted.Script.empty()) {
    if (Scripted.KeySource == nullptr) throw ScriptEnded{};
    QueueKey(Scripted.KeySource());
    return;
  }
  QueueKey(Scripted.Script.front());
  Scripted.Script.pop_front();
}

void HostEndProgram(int exitCode, const char* reportLine, const char* /*reasonLine*/) {
  HostFlush();
  Scripted.Report = reportLine != nullptr ? reportLine : "";
  throw ProgramEnded{exitCode};
}

// As the terminal host's watch: a job is watched from its begin to its end, and an end without a
// watched job does nothing.
void HostBeginPrinting() {
  if (Scripted.Printing) return;
  Scripted.Printing = true;
  ++Scripted.JobsBegun;
}
void HostCheckBreak() {}
void HostEndPrinting() {
  if (!Scripted.Printing) return;
  Scripted.Printing = false;
  ++Scripted.JobsEnded;
}
// The scripted host has no timer to hold.
void HostHoldInterrupts() {}

void StartScriptedConsole(int columns, int rows, bool monochrome) {
  Scripted.Columns = columns;
  Scripted.Rows = rows;
  Scripted.Monochrome = monochrome;
  Scripted.Script.clear();
  Scripted.Report.clear();
  Scripted.Flushes = 0;
  Scripted.JobsBegun = 0;
  Scripted.JobsEnded = 0;
  Scripted.Printing = false;
  Scripted.KeySource = nullptr;
  EmptyKeyQueue();
  AttachConsole();
  SetFormDefaults();
}

void StartScriptedForm() {
  StartScriptedConsole();
  DrawScreen();
  ShowForm();
}

void ScriptKeys(std::initializer_list<uint16_t> keyWords) {
  for (uint16_t keyWord : keyWords) Scripted.Script.push_back(keyWord);
}

void ScriptText(const std::string& text) {
  for (char character : text)
    Scripted.Script.push_back(AsciiKeyWord(static_cast<unsigned char>(character)));
}

void SetScriptedKeySource(uint16_t (*source)()) { Scripted.KeySource = source; }

int ScriptedKeysLeft() { return static_cast<int>(Scripted.Script.size()) + KeysQueued(); }

std::string LastReportLine() { return Scripted.Report; }

void EmptyKeyQueue() {
  uint16_t keyWord = 0;
  while (TakeKey(keyWord)) {
  }
}
int FlushCount() { return Scripted.Flushes; }
int PrintJobsBegun() { return Scripted.JobsBegun; }
int PrintJobsEnded() { return Scripted.JobsEnded; }

std::string ScreenText(int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column)
    text += static_cast<char>(ScreenCellAt(column, row).Char);
  return text;
}

std::string TrimmedRow(int row, int from) {
  std::string text = ScreenText(row, from, 78);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

uint8_t ScreenAttr(int column, int row) { return ScreenCellAt(column, row).Attr; }
