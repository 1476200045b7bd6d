#pragma once
// A network printer for the tests: a socket on a free port of 127.0.0.1 served by a thread of its
// own, which takes what it is sent, answers a status question (~HS, <ESC>!?), resets connections
// or stalls, as asked.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// What the server does with each connection it accepts.
enum class SocketServerMode {
  Take,   // reads to the end, never answers (a one-way printer)
  Reset,  // reads what the first read brings, then drops the connection with a reset
  Stall,  // reads nothing until Resume, then reads to the end
  Slow,   // reads to the end a small piece at a time, pausing after each, as a busy printer
};

class SocketServer {
 public:
  // answer, when not empty, is sent back each time question has arrived on a connection.
  explicit SocketServer(SocketServerMode mode, std::string answer = "",
                        std::string question = "~HS");
  ~SocketServer();
  SocketServer(const SocketServer&) = delete;
  SocketServer& operator=(const SocketServer&) = delete;

  // "socket://127.0.0.1:PORT", or empty when the server could not be set up.
  std::string Target;

  // What has arrived on every connection so far, one after the other.
  std::string Received();
  // Waits until the connections served have ended count times (guarded by a few seconds of
  // slack far beyond a healthy run); false when they did not.
  bool WaitForEnded(int count);
  // Waits until at least bytes bytes have arrived; false when they did not.
  bool WaitForBytes(size_t bytes);
  // How many connections have been made to the server so far: those accepted, and one more when
  // one waits to be accepted.
  int Connections();
  // Lets a stalled server read on.
  void Resume();

 private:
  void Serve();
  void ServeConnection(int connection);

  SocketServerMode Mode;
  std::string Answer;
  std::string Question;
  int Listener = -1;
  int WakePipe[2] = {-1, -1};
  std::mutex Lock;
  std::condition_variable Changed;
  std::string Bytes;
  int Ended = 0;
  int Accepted = 0;
  bool Resumed = false;
  bool Stopping = false;
  std::thread Worker;
};

// The three strings of a ~HS answer with the four flags the status reads set as given.
std::string ZplStatusAnswer(char paperOut, char paused, char headUp, char ribbonOut = '0');

// "socket://127.0.0.1:PORT" for a port on which nothing listens: a connect is refused.
std::string RefusingSocketTarget();
