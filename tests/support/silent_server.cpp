// The print server that never answers.

#include "support/silent_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

SilentServer::SilentServer() {
  Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (Socket < 0 || bind(Socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(Socket, 8) != 0 ||
      getsockname(Socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return;
  Address = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

SilentServer::~SilentServer() {
  if (Socket >= 0) close(Socket);
}
