// The time servers over Winsock: names resolved through Windows (IPv4),
// one UDP socket for every request of a sync.
#pragma once

#include <winsock2.h>

#include "timesync/time_sync.h"

namespace qom {

class WinsockSntpNetwork : public SntpNetwork {
 public:
  WinsockSntpNetwork();
  ~WinsockSntpNetwork() override;
  WinsockSntpNetwork(const WinsockSntpNetwork&) = delete;
  WinsockSntpNetwork& operator=(const WinsockSntpNetwork&) = delete;

  std::optional<UdpEndpoint> Resolve(const TimeServer& server) override;
  bool Send(const UdpEndpoint& to, std::span<const uint8_t> bytes) override;
  std::optional<UdpEndpoint> Receive(std::vector<uint8_t>& bytes, int timeoutMs) override;

 private:
  bool Open();

  bool _started = false;
  SOCKET _socket = INVALID_SOCKET;
};

}  // namespace qom
