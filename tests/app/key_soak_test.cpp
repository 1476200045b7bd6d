// The whole program under a long run of random keys from every key the keyboard can give, and of
// pasted text, on the emulated console, with printers that accept everything (LPT1, LPT3) or
// answer "not ready" (LPT2). After every menu action the form must be valid, the frames whole,
// the status line one of the program's own texts and the field rows must show what the form holds.
//
// STIKWELL_SOAK_KEYS sets the number of keys (default 100000), STIKWELL_SOAK_SEED the seed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include "app/program.h"
#include "form/label_form.h"
#include "platform/key_words.h"
#include "platform/text_console.h"
#include "screen/form_screen.h"
#include "support/scripted_host.h"

namespace {

long EnvironmentNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

// Special keys of the PC keyboard that the terminal can send, by key word.
// clang-format off
constexpr uint16_t SpecialKeys[] = {
  KeyUp, KeyDown, KeyLeft, KeyRight, KeyHome, KeyEnd, KeyPageUp, KeyPageDown, KeyInsert, KeyDelete,
  KeyCtrlLeft, KeyCtrlRight, KeyCtrlHome, KeyCtrlEnd, KeyCtrlPageUp, KeyCtrlPageDown,
  0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400, KeyF11, KeyF12,
  KeyShiftTab, KeyEnter, KeyBackspace, KeyTab, KeyEsc, 0x0000,
};
// clang-format on

// Entries typed whole, valid and not, for the fields that end only on a valid value.
constexpr const char* WholeEntries[] = {
    "1\r",    "2\r",     "5\r",      "9\r",     "$9\r",    " 3\r",   "+4\r",
    "0\r",    "99999\r", "123456\r", "70000\r", "12\r",    "LPT1\r", "lpt2\r",
    "Lpt3\r", "LPT22\r", "LPT4\r",   "PRN\r",   " LPT1\r", "\r",     "hello world\r",
};

// Keys drawn by weight: menu keys often, so that actions start; the keys that print or quit
// rarely, so that the run stays in the form; everything else in between.
struct KeyDraw {
  std::mt19937 Random;
  long Drawn = 0;
  long Limit = 0;
  int Drain = -1;  // position in DrainKeys once the limit is reached, -1 before

  const char* Typing = nullptr;  // rest of a whole entry being typed, or null

  uint16_t Next() {
    ++Drawn;
    if (Typing != nullptr && *Typing != '\0')
      return AsciiKeyWord(static_cast<unsigned char>(*Typing++));
    const int pick = static_cast<int>(Random() % 1000);
    if (pick < 100) {
      // Whole entries as users type them, so that fields end and the menu gets keys again.
      Typing = WholeEntries[Random() % std::size(WholeEntries)];
      return Next();
    }
    if (pick < 300) return AsciiKeyWord(static_cast<unsigned char>("123456789"[Random() % 9]));
    if (pick < 301) return AsciiKeyWord(static_cast<unsigned char>("TtQq"[Random() % 4]));
    if (pick < 302 && Random() % 4 == 0) {
      const uint16_t rare[] = {AsciiKeyWord('P'), AsciiKeyWord('p'), KeyDown, KeyPageDown};
      return rare[Random() % 4];
    }
    if (pick < 500) return AsciiKeyWord(static_cast<unsigned char>('0' + Random() % 10));
    if (pick < 560) return AsciiKeyWord(static_cast<unsigned char>("$+- LPTlpt"[Random() % 10]));
    if (pick < 700) return KeyEnter;
    if (pick < 850) return SpecialKeys[Random() % std::size(SpecialKeys)];
    if (pick < 900) return AsciiKeyWord(static_cast<unsigned char>(1 + Random() % 26));
    if (pick < 950)
      return static_cast<uint16_t>(0x80 + Random() % 0x80);  // CP437 letters from UTF-8
    if (pick < 975) {  // pasted text: characters (the menu's letters among them) and line breaks
      return Random() % 5 == 0
                 ? KeyPastedLineBreak
                 : KeyWordOf(PastedScanCode, static_cast<uint8_t>(0x20 + Random() % 0xE0));
    }
    return AsciiKeyWord(static_cast<unsigned char>(0x20 + Random() % 0x5F));
  }
};

KeyDraw Draw;

// Keys that end whatever entry is running once the run is over: Esc leaves a message line, Esc
// 1 Enter ends a numeric field, and a printer name needs the second round.
constexpr uint16_t DrainKeys[] = {KeyEsc, '1', KeyEnter, KeyEsc, 'L', 'P', 'T', '1', KeyEnter};

uint16_t NextSoakKey() {
  if (Draw.Drawn < Draw.Limit) return Draw.Next();
  Draw.Drain = (Draw.Drain + 1) % static_cast<int>(std::size(DrainKeys));
  const uint16_t key = DrainKeys[Draw.Drain];
  return key < 0x100 ? AsciiKeyWord(static_cast<unsigned char>(key)) : key;
}

// The status texts the program can leave standing between two actions.
const std::set<std::string> StatusTexts = {
    "",
    "There are NO printer(s) installed!",
    "Print not ready.",
    "Printer is out of labels.",
    "Printer is out of labels or papers.",
};

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

template <int N>
std::string Text(const CountedString<N>& text) {
  return std::string(reinterpret_cast<const char*>(text.Chars), text.Length);
}

// Every field valid, as between two actions.
void ExpectFormValid() {
  for (const MessageText& line : LabelForm.MessageLine) {
    ASSERT_LE(line.Length, 34);
    for (int i = 0; i < line.Length; ++i) {
      ASSERT_GE(line.Chars[i], 0x20);
      ASSERT_LE(line.Chars[i], 0x7E);
    }
  }
  ASSERT_GE(LabelForm.ColumnCount, 1);
  ASSERT_GE(LabelForm.StartColumn, 1);
  ASSERT_LE(LabelForm.ColumnCount + LabelForm.StartColumn, 10);
  ASSERT_GE(LabelForm.RowCount, 1);
  ASSERT_LE(LabelForm.RowCount, 99999);
  const std::string name = Text(LabelForm.PrinterName);
  ASSERT_TRUE(name == "LPT1" || name == "LPT2" || name == "LPT3") << name;
  ASSERT_EQ(LabelForm.PrinterIndex, name[3] - '1');
}

// The frame pieces of one box, checked cell by cell.
void ExpectBox(int top, int bottom, unsigned char corners[4], unsigned char across,
               unsigned char down) {
  ASSERT_EQ(ScreenCellAt(1, top).Char, corners[0]);
  ASSERT_EQ(ScreenCellAt(80, top).Char, corners[1]);
  ASSERT_EQ(ScreenCellAt(1, bottom).Char, corners[2]);
  ASSERT_EQ(ScreenCellAt(80, bottom).Char, corners[3]);
  for (int column = 2; column < 80; ++column) {
    ASSERT_EQ(ScreenCellAt(column, top).Char, across) << column << "," << top;
    ASSERT_EQ(ScreenCellAt(column, bottom).Char, across) << column << "," << bottom;
  }
  for (int row = top + 1; row < bottom; ++row) {
    ASSERT_EQ(ScreenCellAt(1, row).Char, down) << row;
    ASSERT_EQ(ScreenCellAt(80, row).Char, down) << row;
  }
}

void ExpectScreenWhole() {
  unsigned char doubleCorners[4] = {0xC9, 0xBB, 0xC8, 0xBC};
  unsigned char singleCorners[4] = {0xDA, 0xBF, 0xC0, 0xD9};
  ExpectBox(1, 3, doubleCorners, 0xCD, 0xBA);
  ExpectBox(4, 20, singleCorners, 0xC4, 0xB3);
  ExpectBox(21, 24, doubleCorners, 0xCD, 0xBA);
  ASSERT_EQ(ScreenText(22, 2, 9), "Status: ");
  ASSERT_TRUE(StatusTexts.count(Trimmed(ScreenText(22, 11, 79))) == 1) << ScreenText(22, 11, 79);
  ASSERT_EQ(Trimmed(ScreenText(23, 11, 79)), "");
  ASSERT_EQ(Trimmed(ScreenText(15, 2, 79)), "");
}

// The field rows show exactly what LabelForm holds.
void ExpectFieldsShown() {
  for (int n = 0; n < MessageLineCount; ++n) {
    std::string shown = Text(LabelForm.MessageLine[n]);
    shown.resize(34, ' ');
    ASSERT_EQ(ScreenText(6 + n, 26, 60), shown + "]") << "message line " << n + 1;
  }
  ASSERT_EQ(Trimmed(ScreenText(11, 6, 79)),
            "Number of columns: [" + std::to_string(LabelForm.ColumnCount) + "]");
  ASSERT_EQ(Trimmed(ScreenText(12, 6, 79)),
            "Starting column:   [" + std::to_string(LabelForm.StartColumn) + "]");
  std::string amount = std::to_string(LabelForm.RowCount);
  amount.resize(5, ' ');
  ASSERT_EQ(Trimmed(ScreenText(13, 6, 79)), "Amount to print:   [" + amount + "]");
  ASSERT_EQ(Trimmed(ScreenText(14, 6, 79)),
            "Assign printer to: [" + Text(LabelForm.PrinterName) + "]");
}

void StartForm() {
  StartScriptedConsole(80, 25);
  SetScriptedKeySource(NextSoakKey);
  CheckScreenSize();
  DrawScreen();
  SetFormDefaults();
  ShowForm();
}

TEST(KeySoak, EveryActionLeavesAValidFormOnAWholeScreen) {
  setenv("STIKWELL_LPT1", "/dev/null", 1);
  setenv("STIKWELL_LPT2", "", 1);
  setenv("STIKWELL_LPT3", "/dev/null", 1);
  const long seed = EnvironmentNumber("STIKWELL_SOAK_SEED", 1);
  Draw.Random.seed(static_cast<unsigned>(seed));
  Draw.Limit = EnvironmentNumber("STIKWELL_SOAK_KEYS", 100000);
  SCOPED_TRACE("seed " + std::to_string(seed));

  long actions = 0;
  long farewells = 0;
  StartForm();
  while (Draw.Drawn < Draw.Limit) {
    const unsigned char key = ReadMenuKey();
    const bool goesOn = RunMenuAction(key);
    ++actions;
    if (!goesOn) {
      ++farewells;
      ASSERT_EQ(ScreenText(1, 1, 35), "Thank You for using Stikwell 1.0.0.");
      StartForm();
      continue;
    }
    SCOPED_TRACE("action " + std::to_string(actions) + " after key " + std::to_string(key));
    ExpectFormValid();
    ExpectScreenWhole();
    ExpectFieldsShown();
    if (HasFatalFailure()) return;
  }
  RecordProperty("keys", std::to_string(Draw.Drawn));
  std::printf("soaked %ld keys: %ld actions, %ld farewells\n", Draw.Drawn, actions, farewells);
}

}  // namespace
