/*
 * Answers time requests over UDP on the loopback address from a thread of its own. The constructor
 * binds the socket, learns its port and only then starts Serve(), so the thread exists only with a
 * working socket. The mode, the request count and the stop flag are atomic because the scenario's
 * thread and the server's thread share them.
 */
#include "support/local_time_server.h"

#include <ws2tcpip.h>

#include <vector>

namespace qom::e2e {
namespace {

// 100 ns ticks from 1601 to 1900, where NTP counts from.
constexpr uint64_t kTicksFrom1601To1900 = 94354848000000000ULL;

uint64_t NtpNow(int64_t offsetMs) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER ticks;
  ticks.LowPart = now.dwLowDateTime;
  ticks.HighPart = now.dwHighDateTime;
  // A negative offset wraps as unsigned, and the sum still comes out right.
  const uint64_t since1900 = ticks.QuadPart + static_cast<uint64_t>(offsetMs * 10000) - kTicksFrom1601To1900;
  const uint64_t seconds = since1900 / 10000000;
  // The rest of a second in units of 1/2^32: half a second, 5000000 ticks, gives 0x80000000.
  const uint64_t fraction = ((since1900 % 10000000) << 32) / 10000000;
  return (seconds << 32) | fraction;
}

// Highest byte first, the network order that NTP uses.
void Put64(std::vector<char>& bytes, size_t at, uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>(value >> (56 - 8 * i));
}

}  // namespace

LocalTimeServer::LocalTimeServer(int64_t offsetMs) : _offsetMs(offsetMs) {
  WSADATA data;
  _started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  if (!_started) return;
  _socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (_socket == INVALID_SOCKET) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  // The port was left at 0, so the system picks a free one and getsockname tells which.
  if (bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    closesocket(_socket);
    _socket = INVALID_SOCKET;
    return;
  }
  _port = ntohs(address.sin_port);
  _thread = std::thread(&LocalTimeServer::Serve, this);
}

LocalTimeServer::~LocalTimeServer() {
  // Serve() sees the flag within about 100 ms. The thread must have ended before the socket it
  // uses is closed.
  _stop = true;
  if (_thread.joinable()) _thread.join();
  if (_socket != INVALID_SOCKET) closesocket(_socket);
  if (_started) WSACleanup();
}

void LocalTimeServer::Serve() {
  std::vector<char> request(512);
  while (!_stop) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(_socket, &readable);
    timeval wait{0, 100000};
    // A timeout and an error both lead back to the check of _stop.
    if (select(0, &readable, nullptr, nullptr, &wait) != 1) continue;
    sockaddr_in from{};
    int fromSize = sizeof from;
    const int got = recvfrom(_socket, request.data(), static_cast<int>(request.size()), 0,
                             reinterpret_cast<sockaddr*>(&from), &fromSize);
    // An NTP header has 48 bytes; anything shorter is neither counted nor answered.
    if (got < 48) continue;
    const uint64_t received = NtpNow(_offsetMs);
    // Counted before the mode is looked at, so requests met with silence count too.
    ++_requests;
    const Mode mode = _mode;
    if (mode == Mode::Silent) continue;
    std::vector<char> reply(48, 0);
    if (mode == Mode::KissRate) {
      reply[0] = static_cast<char>(0xE4);  // leap 3, version 4, server
      reply[1] = 0;
      reply[12] = 'R', reply[13] = 'A', reply[14] = 'T', reply[15] = 'E';
    } else {
      reply[0] = 0x24;  // version 4, server
      reply[1] = 2;
      reply[12] = 'L', reply[13] = 'O', reply[14] = 'C', reply[15] = 'L';
      Put64(reply, 32, received);
      Put64(reply, 40, NtpNow(_offsetMs));
    }
    // The client's transmit time goes back in the reply, by which a client matches an answer to
    // its request.
    std::copy(request.begin() + 40, request.begin() + 48, reply.begin() + 24);  // the originate
    sendto(_socket, reply.data(), static_cast<int>(reply.size()), 0, reinterpret_cast<sockaddr*>(&from), fromSize);
  }
}

}  // namespace qom::e2e
