// The usage text of --help, made from the option table, and the version of --version.

#include <string>

#include "cli/command_line.h"
#include "cli/option_table.h"
#include "version.h"

// Column at which the help lines of the options start.
constexpr size_t HelpColumn = 24;

std::string UsageText() {
  std::string text =
      "Usage: stikwell [OPTION]... [FORM]\n"
      "  or:  stikwell --print [OPTION]... [FORM]\n"
      "  or:  stikwell --test [OPTION]... [FORM]\n"
      "  or:  stikwell --print --list FILE [OPTION]... [FORM]\n"
      "  or:  stikwell --preview FILE.png|FILE.pdf [--list FILE] [OPTION]... [FORM]\n"
      "Print the same five lines on every label, or one label per record of a list,\n"
      "on continuous stock, label rolls or sheets.\n"
      "\n"
      "With no option, show the form on the terminal. FORM is a form file: the form\n"
      "starts from its values and saves every change to it; --print and --test only\n"
      "read it. With --list, each record of FILE is one label: text records\n"
      "separated by blank lines, or CSV rows, of one to five lines; a form line\n"
      "with a field reference ({1}, {Name}) makes the lines a template instead.\n"
      "A --records range may run past the last record, but one that starts past\n"
      "it is a usage error.\n"
      "The field options set their value for this run, over FORM's.\n"
      "\n";
  for (int i = 0; i < OptionRowCount; ++i) {
    const OptionRow& row = OptionRows[i];
    std::string names = "      --";
    if (row.Short != 0) {
      names[2] = '-';
      names[3] = row.Short;
      names[4] = ',';
    }
    names.append(row.Long);
    if (row.ValueName != nullptr) names.append("=").append(row.ValueName);
    names.resize(names.size() < HelpColumn ? HelpColumn : names.size() + 1, ' ');
    text.append(names).append(row.Help).append("\n");
  }
  text +=
      "\n"
      "Exit status: 0 done; 1 no terminal or it is too small; 2..162 a failed printer\n"
      "operation (its DOS error number); 64 usage error; 65 invalid form file,\n"
      "printers file or list; 66 one of them cannot be read; 69 no printer installed,\n"
      "or a module of the program (cups.so, labels.so) that cannot be loaded; 75\n"
      "printer not ready or out of paper, or FORM open in another run; 78 a printer\n"
      "that is not set up (a queue or host that does not exist, no default queue, no\n"
      "media of the stock's size, a font missing or not fixed-pitch); 128+n ended by\n"
      "signal n; 255 Ctrl-C while printing in the form.\n"
      "\n"
      "Printers: LPTn prints plain text to $STIKWELL_LPTn, else as the printers file\n"
      "(--printers, ~/.config/stikwell/printers.toml, /etc/stikwell/printers.toml)\n"
      "says: its target, its language (text, zpl, tspl, epl or pdf) and its stock;\n"
      "else plain text to /dev/lp(n-1). A target is a file or a device, '-' for\n"
      "standard output, '|command' for a command's input, cups:QUEUE or cups: (the\n"
      "default destination) for a CUPS queue, ipp://HOST/printers/QUEUE or ipps://...\n"
      "for an IPP printer, or socket://HOST[:PORT] for a network printer's raw port.\n"
      "Full documentation: man stikwell\n";
  return text;
}

std::string VersionText() { return "stikwell " STIKWELL_VERSION "\n"; }
