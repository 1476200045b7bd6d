// The terminfo entry, through the low-level terminfo interface of ncurses.

#include "platform/codec/terminfo.h"

#include <curses.h>
#include <term.h>

// curses.h defines these as macros; they would clash with names elsewhere in the program.
#undef OK
#undef ERR

namespace {

// Whether an entry is loaded, so that the next load frees it.
bool Loaded = false;

// True for a string tigetstr gives back for a capability that the entry has.
// tigetstr marks a name that is no string capability with the address -1.
bool Present(const char* value) {
  return value != nullptr &&
         value != reinterpret_cast<char*>(-1);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

bool LoadTerminfo(const char* termName, int fd) {
  if (Loaded && cur_term != nullptr) del_curterm(cur_term);
  Loaded = false;
  int error = 0;
  if (termName == nullptr || termName[0] == '\0') return false;
  if (setupterm(termName, fd, &error) != 0 || error != 1) return false;
  Loaded = true;
  return true;
}

bool CopyTerminfoString(const char* name, char (&text)[TerminfoStringCapacity]) {
  text[0] = '\0';
  if (!Loaded) return false;
  const char* value = tigetstr(name);
  if (!Present(value)) return false;
  // Padding ($<5>, $<2*/>) is for hardware terminals; the terminals of today need none.
  int length = 0;
  for (int i = 0; value[i] != '\0'; ++i) {
    if (value[i] == '$' && value[i + 1] == '<') {
      int end = i + 2;
      while (value[end] != '\0' && value[end] != '>') ++end;
      if (value[end] == '>') {
        i = end;
        continue;
      }
    }
    if (length == TerminfoStringCapacity - 1) {
      text[0] = '\0';
      return false;
    }
    text[length++] = value[i];
  }
  text[length] = '\0';
  return length > 0;
}

int TerminfoNumber(const char* name) {
  if (!Loaded) return -1;
  int value = tigetnum(name);
  return value >= 0 ? value : -1;
}

bool TerminfoFlag(const char* name) { return Loaded && tigetflag(name) > 0; }

const char* FormatTerminfo(const char* capability, int first) {
  if (capability[0] == '\0') return "";
  const char* result = tiparm(capability, first);
  return result != nullptr ? result : "";
}

const char* FormatTerminfo(const char* capability, int first, int second) {
  if (capability[0] == '\0') return "";
  const char* result = tiparm(capability, first, second);
  return result != nullptr ? result : "";
}

const char* FormatTerminfoText(const char* capability, const char* text) {
  if (capability[0] == '\0') return "";
  const char* result = tiparm(capability, text);
  return result != nullptr ? result : "";
}
