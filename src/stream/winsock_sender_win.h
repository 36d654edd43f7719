// The zones' sockets on Winsock: one UDP socket per zone, to its address
// and port (RTCP on the port above); for a multicast group the zone's TTL,
// the system's default interface and no loopback of our own packets.
#pragma once

#include <winsock2.h>

#include <map>

#include "stream/stream_target.h"

namespace qom {

class WinsockDatagramSender final : public DatagramSender {
 public:
  WinsockDatagramSender();
  ~WinsockDatagramSender() override;

  std::string Open(size_t target, const StreamTarget& to) override;
  std::string Send(size_t target, StreamSend::Port port, std::span<const uint8_t> bytes) override;
  void Close(size_t target) override;

 private:
  struct Socket {
    SOCKET socket = INVALID_SOCKET;
    sockaddr_in rtp{};
    sockaddr_in rtcp{};
  };
  bool _started = false;
  std::map<size_t, Socket> _sockets;
};

}  // namespace qom
