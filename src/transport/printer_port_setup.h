#pragma once
// What a printers file tells the printer ports, set before anything is printed: the target of a
// port that STIKWELL_LPTn does not name, and how its printer is asked for its status.

#include <cstdint>

// How a printer that answers on its link (a socket, or a device that can be read) is asked for
// its state: a question sent as it is, and a reader of the answer. The printer language owns it;
// the port only carries it to the target.
struct PrinterStatusQuery {
  const char* Question;  // the bytes sent
  int QuestionLength;
  int WaitMs;  // how long the printer has to answer; silence means a one-way link: ready
  // The BIOS status byte that answer (length bytes so far) says; complete is set once the answer
  // is whole, and only then does the byte count.
  uint8_t (*ReadAnswer)(const char* answer, int length, bool& complete);
  // What a whole answer that is not ready or out of paper reports, in a few words for the report
  // ("head open"); null here, or null words, leave them to the status byte.
  const char* (*Explain)(const char* answer, int length) = nullptr;
};

// Longest target a printers file gives a port.
inline constexpr int ConfiguredTargetSize = 4096;

// Gives port (1..3) the target that a printers file names for it (an empty target takes it away)
// and how its printer is asked for its status beyond what the target tells: null for by the
// target alone. False when the target is too long.
bool ConfigurePrinterPort(int port, const char* target, const PrinterStatusQuery* query);

// True when port (1..3) takes its target from STIKWELL_LPTn: a plain-text printer whatever a
// printers file says.
bool PortSetByEnvironment(int port);

// What is wrong with value as a port's target, as the kind it names reads it ("the port must be a
// number from 1 to 65535" for a socket), or null when it names a target; a static text. For the
// printers file and STIKWELL_LPTn as they are read.
const char* CheckTargetName(const char* value);

// True when value names a path that reads as HOST:PORT ("10.0.0.7:9100"): a printer on the
// network meant, which is socket://HOST:PORT; the path is still what is printed to.
bool LooksLikeNetworkPrinter(const char* value);
