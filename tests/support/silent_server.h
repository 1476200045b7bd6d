#pragma once
// A print server that takes connections and never answers: a socket listening on a free port of
// 127.0.0.1 that nothing accepts from, closed when the object goes.

#include <string>

// A socket listening on a free port of 127.0.0.1, or -1; port receives the port. A receiveBuffer
// above 0 sets the socket's receive buffer to that many bytes.
int ListenOnLoopback(int& port, int receiveBuffer = 0);

struct SilentServer {
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  int Socket = -1;
  // "127.0.0.1:PORT", or empty when the socket could not be set up.
  std::string Address;
};
