#pragma once
// What a printers file tells the printer ports, set before anything is printed: the target of a
// port that STIKWELL_LPTn does not name, and how its printer is asked for its status.

// How a port's printer is asked for its status beyond what its target kind tells.
enum class PortStatusQuery {
  Target,  // by the target alone
  Zpl,     // a ZPL printer: ~HS on a socket or a device that can be read
};

// Longest target a printers file gives a port.
inline constexpr int ConfiguredTargetSize = 4096;

// Gives port (1..3) the target that a printers file names for it (an empty target takes it away)
// and how its printer is asked for its status. False when the target is too long.
bool ConfigurePrinterPort(int port, const char* target, PortStatusQuery query);

// True when port (1..3) takes its target from STIKWELL_LPTn: a plain-text printer whatever a
// printers file says.
bool PortSetByEnvironment(int port);
