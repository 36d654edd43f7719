/*
 * Carries the sync's requests and replies over a single IPv4 UDP socket, opened by the first Send
 * and kept until destruction. Endpoints are in host byte order outside and are converted at the
 * socket calls. The socket is never connected, so Receive may hand back a datagram from a sender
 * nobody asked, and the caller has to compare the endpoint.
 */
#include "timesync/sntp_network_win.h"

#include <ws2tcpip.h>

namespace qom {

WinsockSntpNetwork::WinsockSntpNetwork() {
  WSADATA data;
  _started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockSntpNetwork::~WinsockSntpNetwork() {
  // The socket goes first: WSACleanup ends the use of Winsock it depends on.
  if (_socket != INVALID_SOCKET) closesocket(_socket);
  if (_started) WSACleanup();
}

bool WinsockSntpNetwork::Open() {
  if (_socket != INVALID_SOCKET) return true;
  if (!_started) return false;
  _socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  return _socket != INVALID_SOCKET;
}

std::optional<UdpEndpoint> WinsockSntpNetwork::Resolve(const TimeServer& server) {
  if (!_started) return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  hints.ai_protocol = IPPROTO_UDP;
  addrinfo* found = nullptr;
  // No service name is passed, so the port is not looked up here; server.port is put in below.
  if (getaddrinfo(server.host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
  std::optional<UdpEndpoint> endpoint;
  for (addrinfo* at = found; at && !endpoint; at = at->ai_next) {
    if (at->ai_family != AF_INET || at->ai_addrlen < sizeof(sockaddr_in)) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(at->ai_addr);
    endpoint = UdpEndpoint{ntohl(address->sin_addr.s_addr), server.port};
  }
  freeaddrinfo(found);
  return endpoint;
}

bool WinsockSntpNetwork::Send(const UdpEndpoint& to, std::span<const uint8_t> bytes) {
  if (!Open()) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(to.address);
  address.sin_port = htons(to.port);
  return sendto(_socket, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
                reinterpret_cast<const sockaddr*>(&address), sizeof address) == static_cast<int>(bytes.size());
}

// None (no socket, a timeout or a failed select) ends the caller's wait. An endpoint of zeros
// means that something came but is no datagram to use, so the caller can go on waiting.
std::optional<UdpEndpoint> WinsockSntpNetwork::Receive(std::vector<uint8_t>& bytes, int timeoutMs) {
  if (_socket == INVALID_SOCKET) return std::nullopt;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(_socket, &readable);
  // 1500 ms becomes 1 s and 500000 us.
  timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  if (select(0, &readable, nullptr, nullptr, &wait) != 1) return std::nullopt;
  bytes.resize(512);
  sockaddr_in from{};
  int fromSize = sizeof from;
  const int got = recvfrom(_socket, reinterpret_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
                           reinterpret_cast<sockaddr*>(&from), &fromSize);
  // A refused port (an ICMP answer) or an error: no datagram this time.
  if (got < 0 || from.sin_family != AF_INET) {
    bytes.clear();
    return UdpEndpoint{};
  }
  bytes.resize(static_cast<size_t>(got));
  return UdpEndpoint{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
}

}  // namespace qom
