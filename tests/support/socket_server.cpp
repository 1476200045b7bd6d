// The test's network printer: accepts one connection at a time on its thread, woken by a pipe
// when the test ends it.

#include "support/socket_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "support/silent_server.h"

namespace {

// Far beyond what a healthy run needs; only a broken program meets it.
constexpr auto Guard = std::chrono::seconds(30);

// A receive buffer small enough that a stalled or slow server makes its writer wait soon.
constexpr int StalledBuffer = 4096;

// What a slow server reads at a time, and its pause after each piece.
constexpr size_t SlowPiece = 4096;
constexpr auto SlowPause = std::chrono::milliseconds(1);

}  // namespace

SocketServer::SocketServer(SocketServerMode mode, std::string answer, std::string question)
    : Mode(mode), Answer(std::move(answer)), Question(std::move(question)) {
  int port = 0;
  const bool small = mode == SocketServerMode::Stall || mode == SocketServerMode::Slow;
  Listener = ListenOnLoopback(port, small ? StalledBuffer : 0);
  if (Listener < 0 || pipe2(WakePipe, O_CLOEXEC) != 0) return;
  Target = "socket://127.0.0.1:" + std::to_string(port);
  Worker = std::thread([this] { Serve(); });
}

SocketServer::~SocketServer() {
  {
    std::lock_guard<std::mutex> guard(Lock);
    Stopping = true;
    Resumed = true;
  }
  Changed.notify_all();
  if (WakePipe[1] >= 0) {
    ssize_t ignored = write(WakePipe[1], "x", 1);
    (void)ignored;
  }
  if (Worker.joinable()) Worker.join();
  for (int descriptor : {Listener, WakePipe[0], WakePipe[1]}) {
    if (descriptor >= 0) close(descriptor);
  }
}

std::string SocketServer::Received() {
  std::lock_guard<std::mutex> guard(Lock);
  return Bytes;
}

bool SocketServer::WaitForEnded(int count) {
  std::unique_lock<std::mutex> guard(Lock);
  return Changed.wait_for(guard, Guard, [&] { return Ended >= count; });
}

bool SocketServer::WaitForBytes(size_t bytes) {
  std::unique_lock<std::mutex> guard(Lock);
  return Changed.wait_for(guard, Guard, [&] { return Bytes.size() >= bytes; });
}

int SocketServer::Connections() {
  // Under the lock, which the server holds from its accept to its count: none is missed.
  std::lock_guard<std::mutex> guard(Lock);
  pollfd watch = {Listener, POLLIN, 0};
  return Accepted + (poll(&watch, 1, 0) > 0 ? 1 : 0);
}

void SocketServer::Resume() {
  {
    std::lock_guard<std::mutex> guard(Lock);
    Resumed = true;
  }
  Changed.notify_all();
}

void SocketServer::Serve() {
  for (;;) {
    pollfd watch[2] = {{Listener, POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
    if (poll(watch, 2, -1) < 0) continue;
    if (watch[1].revents != 0) return;
    int connection = -1;
    {
      std::lock_guard<std::mutex> guard(Lock);
      connection = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection >= 0) ++Accepted;
    }
    if (connection < 0) continue;
    ServeConnection(connection);
    close(connection);
    {
      std::lock_guard<std::mutex> guard(Lock);
      ++Ended;
    }
    Changed.notify_all();
  }
}

void SocketServer::ServeConnection(int connection) {
  if (Mode == SocketServerMode::Stall) {
    std::unique_lock<std::mutex> guard(Lock);
    Changed.wait(guard, [&] { return Resumed; });
  }
  size_t answered = 0;  // the bytes of this connection looked through for the question
  std::string mine;
  char chunk[65536];
  for (;;) {
    pollfd watch[2] = {{connection, POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
    if (poll(watch, 2, -1) < 0) continue;
    if (watch[1].revents != 0 && watch[0].revents == 0) return;
    const bool slow = Mode == SocketServerMode::Slow;
    ssize_t count = read(connection, chunk, slow ? SlowPiece : sizeof chunk);
    if (count <= 0) return;
    if (slow) std::this_thread::sleep_for(SlowPause);
    mine.append(chunk, static_cast<size_t>(count));
    {
      std::lock_guard<std::mutex> guard(Lock);
      Bytes.append(chunk, static_cast<size_t>(count));
    }
    Changed.notify_all();
    if (Mode == SocketServerMode::Reset) {
      linger drop = {1, 0};
      setsockopt(connection, SOL_SOCKET, SO_LINGER, &drop, sizeof drop);
      return;
    }
    for (size_t at = mine.find(Question, answered); !Answer.empty() && at != std::string::npos;
         at = mine.find(Question, answered)) {
      answered = at + Question.size();
      ssize_t ignored = write(connection, Answer.data(), Answer.size());
      (void)ignored;
    }
  }
}

std::string ZplStatusAnswer(char paperOut, char paused, char headUp, char ribbonOut) {
  return std::string("\x02") + "030," + paperOut + "," + paused +
         ",1245,000,0,0,0,000,0,0,0\x03\r\n\x02" + "001,0," + headUp + "," + ribbonOut +
         ",0,2,4,0,00000000,1,000\x03\r\n\x02" + "1234,0\x03\r\n";
}

std::string RefusingSocketTarget() {
  int port = 0;
  int listener = ListenOnLoopback(port);
  if (listener < 0) return {};
  close(listener);
  return "socket://127.0.0.1:" + std::to_string(port);
}
