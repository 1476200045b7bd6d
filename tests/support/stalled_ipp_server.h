#pragma once
// A print server that stalls a job: an IPP printer on a free port of 127.0.0.1 that answers the
// printer's state (idle, accepting jobs) and Create-Job like any printer, and then, on the same
// connection, does what Stall says instead of taking the document. It runs on a thread of the
// test and is stopped, with every connection it holds, when the object goes.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the server does once it has created the job.
enum class Stall {
  Silent,   // reads nothing more and never answers, the connection left open
  Closes,   // closes the connection
  Refuses,  // reads the document and answers it with an IPP error and a status message
};

class StalledIppServer {
 public:
  // printerAttributes: more attributes of the printer's answer, encoded as IPP attributes of the
  // printer group (its media, say), after its state.
  explicit StalledIppServer(Stall stall, std::string printerAttributes = "");
  ~StalledIppServer();
  StalledIppServer(const StalledIppServer&) = delete;
  StalledIppServer& operator=(const StalledIppServer&) = delete;

  // "ipp://127.0.0.1:PORT/printers/stalled", or empty when the socket could not be set up.
  std::string Uri;
  // The status message of a refusal.
  static constexpr const char RefusalMessage[] = "The label printer is jammed.";

  // Jobs created so far.
  int JobsCreated() const { return Created.load(); }

 private:
  void Serve();
  void Converse(int connection);

  Stall Mode;
  std::string MorePrinterAttributes;
  int Listener = -1;
  int StopPipe[2] = {-1, -1};
  std::atomic<int> Created{0};
  std::mutex Held;
  std::vector<int> Connections;  // closed when the server goes
  std::thread Server;
};
