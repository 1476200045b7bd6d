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
