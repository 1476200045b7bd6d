// The terminal host's attach: the controlling terminal opened, its terminfo entry, locale and size
// read, the key decoder and the presenter started, the bytes that give the terminal back prepared,
// raw mode set; and the flush of the console to it. Layer: host, the top of the platform, over the
// codec; the signals, the input and the giving back are files of their own.

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "base/files.h"
#include "platform/codec/key_decoder.h"
#include "platform/codec/presenter.h"
#include "platform/codec/terminfo.h"
#include "platform/console_host.h"
#include "platform/host/terminal_host_state.h"
#include "platform/text_console.h"

// The terminal and what it takes to give it back, for every file of the host.
TerminalHostState Terminal;

// Writes a text to standard error; for the lines that say why the program cannot start.
void SayOnStandardError(const char* text) { WriteAll(STDERR_FILENO, text, std::strlen(text)); }

// The presenter's writer: one write per flush.
void WriteToTerminal(const char* bytes, int count) {
  if (!WriteAll(Terminal.Tty, bytes, static_cast<size_t>(count)) &&
      (errno == EIO || errno == ENXIO))
    EndOnHangUp();
}

// The terminal's size from the kernel, or from terminfo when the kernel does not know it.
void MeasureTerminal() {
  winsize size = {};
  if (ioctl(Terminal.Tty, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    Terminal.Columns = size.ws_col;
    Terminal.Rows = size.ws_row;
    return;
  }
  if (TerminfoNumber("cols") > 0) Terminal.Columns = TerminfoNumber("cols");
  if (TerminfoNumber("lines") > 0) Terminal.Rows = TerminfoNumber("lines");
}

// Copies text to the end of a buffer of RestoreCapacity bytes, as far as it fits.
void AppendBytes(char* buffer, int& length, const char* text) {
  for (int i = 0; text[i] != '\0' && length < RestoreCapacity; ++i) buffer[length++] = text[i];
}

namespace {

// Raw mode: every byte arrives as typed (Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S, Ctrl-Q, CR included),
// nothing is echoed, and output goes out as it is. False with errno set when the terminal's modes
// cannot be read or set.
bool EnterRawMode() {
  if (tcgetattr(Terminal.Tty, &Terminal.SavedModes) != 0) return false;
  Terminal.ModesSaved = true;
  termios raw = Terminal.SavedModes;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  Terminal.RawModes = raw;
  // Started in the background, the program is stopped here until it is brought to the
  // foreground, and the call is interrupted then (the stop handlers do not restart calls).
  while (tcsetattr(Terminal.Tty, TCSANOW, &raw) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Whether the program runs under GNU screen: a screen* entry, or screen's STY. Its erase fills with
// the default background unless told otherwise (defbce), whatever the entry claims.
bool UnderGnuScreen(const char* termName) {
  constexpr char ScreenPrefix[] = "screen";
  const char* sty = std::getenv("STY");
  return (termName != nullptr &&
          std::strncmp(termName, ScreenPrefix, sizeof ScreenPrefix - 1) == 0) ||
         (sty != nullptr && sty[0] != '\0');
}

// Whether the locale's characters are UTF-8.
bool LocaleIsUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace

void HostAttach(int& columns, int& rows, bool& monochrome) {
  Terminal.Tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (Terminal.Tty < 0) {
    SayOnStandardError("stikwell: this program needs a terminal\n");
    std::exit(1);
  }
  const char* termName = std::getenv("TERM");
  if (!LoadTerminfo(termName, Terminal.Tty)) {
    SayOnStandardError("stikwell: unknown terminal type; set TERM to the terminal's name\n");
    std::exit(1);
  }
  if (!TerminfoPlacesCursor()) {
    SayOnStandardError("stikwell: this terminal cannot place the cursor\n");
    std::exit(1);
  }
  bool utf8 = LocaleIsUtf8();
  const char* noColour = std::getenv("NO_COLOR");
  monochrome = !TerminfoShowsColours() || (noColour != nullptr && noColour[0] != '\0');
  MeasureTerminal();
  columns = Terminal.Columns < MaxScreenColumns ? Terminal.Columns : MaxScreenColumns;
  rows = Terminal.Rows < MaxScreenRows ? Terminal.Rows : MaxScreenRows;
  Terminal.ScreenRows = rows;
  StartKeyDecoder(utf8);
  StartPresenter(utf8, monochrome, Terminal.Columns, Terminal.Rows, WriteToTerminal);
  if (UnderGnuScreen(termName)) DistrustBackColourErase();
  Terminal.RestoreLength = FormatRestoreBytes(Terminal.Restore, RestoreCapacity);
  AppendBytes(Terminal.Restore, Terminal.RestoreLength, PasteModeOff);
  char keypad[TerminfoStringCapacity] = {};
  CopyTerminfoString("smkx", keypad);
  AppendBytes(Terminal.TakeBack, Terminal.TakeBackLength, keypad);
  AppendBytes(Terminal.TakeBack, Terminal.TakeBackLength, PasteModeOn);
  Terminal.ParkLength = FormatCursorMove(1, rows, Terminal.Park, RestoreCapacity);
  OpenWakePipe();
  CatchSignals();
  if (!EnterRawMode()) {
    // Keys would be echoed and Ctrl-C would end the program unrestored: the form cannot run.
    const char* reason = std::strerror(errno);
    if (Terminal.ModesSaved) tcsetattr(Terminal.Tty, TCSANOW, &Terminal.SavedModes);
    SayOnStandardError("stikwell: cannot set the terminal's modes: ");
    SayOnStandardError(reason);
    SayOnStandardError("\n");
    std::exit(1);
  }
}

void HostFlush() {
  if (Terminal.Tty < 0 || !HoldsTerminal()) return;
  if (!Terminal.PasteModeSent) {
    WriteToTerminal(PasteModeOn, static_cast<int>(sizeof PasteModeOn - 1));
    Terminal.PasteModeSent = true;
  }
  PresentConsole();
  ParkOnSignal = ConsoleScreenPlaced() ? 1 : 0;
}
