// One zone's stream to a multicast group through the program's own
// Winsock sender and timer, as a start sends it: the zone's TTL, no
// loopback, the system's default interface. Run by zone_multicast_test.sh
// inside the network namespace it makes.
// Usage: zone_multicast_sender GROUP PORT TTL PACKETS
// Exits 0 when every packet and the BYE went out, 1 when the session logged
// a failure, 2 on bad arguments.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "stream/stream_runner.h"
#include "stream/stream_session.h"
#include "stream/timer_stream_waiter_win.h"
#include "stream/winsock_sender_win.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: zone_multicast_sender GROUP PORT TTL PACKETS\n");
    return 2;
  }
  in_addr group{};
  if (inet_pton(AF_INET, argv[1], &group) != 1) return 2;
  const int port = std::atoi(argv[2]);
  const int ttl = std::atoi(argv[3]);
  const int packets = std::atoi(argv[4]);
  if (port < 1024 || port > 65534 || ttl < 1 || ttl > 255 || packets < 1) return 2;

  // Each packet's payload is its number, so the receiver can tell them apart.
  auto music = std::make_shared<std::vector<uint8_t>>();
  for (int k = 0; k < packets; ++k) music->insert(music->end(), qom::kPayloadBytesPerPacket, static_cast<uint8_t>(k));
  const std::map<qom::StreamCodec, qom::CodedMusic> coded{{qom::StreamCodec::Pcmu, music}};
  qom::StreamTarget target{"组播测试", ntohl(group.s_addr), static_cast<uint16_t>(port), qom::StreamCodec::Pcmu, ttl, 0};

  qom::PerformanceCounterStreamClock clock;
  qom::WinsockDatagramSender sender;
  std::atomic<bool> failed{false};
  {
    qom::StreamRunner runner(
        std::make_unique<qom::StreamSession>(clock, sender, std::vector<qom::StreamTarget>{target}, coded, 1,
                                             clock.NowUs() + 100'000,
                                             [&](const std::string& line) {
                                               std::printf("%s\n", line.c_str());
                                               failed = true;
                                             }),
        std::make_unique<qom::TimerStreamWaiter>(clock));
    runner.Join();
  }
  std::fflush(stdout);
  return failed ? 1 : 0;
}
