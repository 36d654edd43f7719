/*
 * Sends the zones' datagrams through one UDP socket per target index, kept in _sockets. Open works
 * out both destinations once, RTP at the target's port and RTCP one above, and Send picks between
 * them. Failures come back as text with the Winsock error number.
 */
#include "stream/winsock_sender_win.h"

#include <ws2tcpip.h>

#include "common/gbk_literals.h"
#include "common/text.h"

// Not in every SDK's headers: the ioctl that keeps an ICMP "port
// unreachable" from failing the socket's next call.
#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif

namespace qom {
namespace {

std::string Reason(const char* what, int error) { return std::string(what) + IntToText(error); }

}  // namespace

WinsockDatagramSender::WinsockDatagramSender() {
  WSADATA data;
  // Open refuses to work without this, and WSACleanup may only match a startup that succeeded.
  _started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockDatagramSender::~WinsockDatagramSender() {
  // The sockets are closed before WSACleanup, while Winsock is still up.
  for (auto& [target, s] : _sockets) closesocket(s.socket);
  if (_started) WSACleanup();
}

std::string WinsockDatagramSender::Open(size_t target, const StreamTarget& to) {
  if (!_started) return "网络不可用";
  // Opening a target again replaces its socket; without this the assignment to the map below would
  // lose the old handle unclosed.
  Close(target);
  Socket s;
  s.socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s.socket == INVALID_SOCKET) return Reason("无法建立套接字，错误 ", WSAGetLastError());
  // A port unreachable from an earlier packet would fail the next send.
  BOOL reportReset = FALSE;
  DWORD returned = 0;
  // The result is ignored on purpose of sending: the socket can be used even if the option is
  // refused.
  WSAIoctl(s.socket, SIO_UDP_CONNRESET, &reportReset, sizeof reportReset, nullptr, 0, &returned, nullptr, nullptr);
  if (to.IsMulticast()) {
    // The target's ttl counts for multicast only; a unicast socket keeps the system's default.
    const DWORD ttl = static_cast<DWORD>(to.ttl);
    const DWORD loop = 0;
    if (setsockopt(s.socket, IPPROTO_IP, IP_MULTICAST_TTL, reinterpret_cast<const char*>(&ttl), sizeof ttl) != 0 ||
        setsockopt(s.socket, IPPROTO_IP, IP_MULTICAST_LOOP, reinterpret_cast<const char*>(&loop), sizeof loop) != 0) {
      // Read before closesocket, which may change the last error.
      const int error = WSAGetLastError();
      closesocket(s.socket);
      return Reason("无法设置组播，错误 ", error);
    }
  }
  s.rtp.sin_family = AF_INET;
  // The address holds its first byte in the top bits, which is host order for htonl.
  s.rtp.sin_addr.s_addr = htonl(to.address);
  s.rtp.sin_port = htons(to.port);
  s.rtcp = s.rtp;
  // Port 50000 for RTP gives 50001 for RTCP.
  s.rtcp.sin_port = htons(static_cast<u_short>(to.port + 1));
  _sockets[target] = s;
  return "";
}

std::string WinsockDatagramSender::Send(size_t target, StreamSend::Port port, std::span<const uint8_t> bytes) {
  const auto it = _sockets.find(target);
  // Reached when Open failed or Close has already run for this target.
  if (it == _sockets.end()) return "未打开";
  const sockaddr_in& to = port == StreamSend::Port::Rtp ? it->second.rtp : it->second.rtcp;
  const int sent = sendto(it->second.socket, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                          0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  if (sent == SOCKET_ERROR) return Reason("发送失败，错误 ", WSAGetLastError());
  return "";
}

void WinsockDatagramSender::Close(size_t target) {
  const auto it = _sockets.find(target);
  if (it == _sockets.end()) return;
  closesocket(it->second.socket);
  // Erased along with the close, so the destructor does not close the same handle twice.
  _sockets.erase(it);
}

}  // namespace qom
