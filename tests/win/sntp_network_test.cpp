// The time client's Winsock side on the loopback device: a name resolved to
// its IPv4 address, a request out and the reply in with the address and
// port it came from, and a wait that ends with nothing when nothing comes.
#include "timesync/sntp_network_win.h"

#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qom {
namespace {

// A UDP socket of the test's own on 127.0.0.1.
class LoopbackPeer {
 public:
  LoopbackPeer() {
    WSADATA data;
    _started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    _socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
  }
  ~LoopbackPeer() {
    closesocket(_socket);
    if (_started) WSACleanup();
  }
  // Waits for one datagram and sends reply back to where it came from.
  std::vector<char> AnswerOne(const std::vector<char>& reply) {
    std::vector<char> got(512);
    sockaddr_in from{};
    int size = sizeof from;
    const int n = recvfrom(_socket, got.data(), static_cast<int>(got.size()), 0, reinterpret_cast<sockaddr*>(&from), &size);
    got.resize(n > 0 ? static_cast<size_t>(n) : 0);
    sendto(_socket, reply.data(), static_cast<int>(reply.size()), 0, reinterpret_cast<sockaddr*>(&from), size);
    return got;
  }

  uint16_t port = 0;

 private:
  bool _started = false;
  SOCKET _socket = INVALID_SOCKET;
};

TEST(WinsockSntpNetwork, AsksAndHearsOnTheLoopbackDevice) {
  LoopbackPeer peer;
  ASSERT_NE(peer.port, 0);
  WinsockSntpNetwork network;
  const std::optional<UdpEndpoint> server = network.Resolve({"127.0.0.1", peer.port});
  ASSERT_TRUE(server);
  EXPECT_EQ(*server, (UdpEndpoint{0x7F000001, peer.port}));
  const std::optional<UdpEndpoint> byName = network.Resolve({"localhost", peer.port});
  ASSERT_TRUE(byName);
  EXPECT_EQ(*byName, (UdpEndpoint{0x7F000001, peer.port}));

  std::vector<uint8_t> bytes;
  EXPECT_FALSE(network.Receive(bytes, 50)) << "nothing was sent yet";
  const std::array<uint8_t, 48> request = BuildSntpRequest(0x0102030405060708ULL);
  ASSERT_TRUE(network.Send(*server, request));
  const std::vector<char> reply(48, 0x24);
  const std::vector<char> heard = peer.AnswerOne(reply);
  EXPECT_EQ(std::vector<uint8_t>(heard.begin(), heard.end()), std::vector<uint8_t>(request.begin(), request.end()));
  const std::optional<UdpEndpoint> from = network.Receive(bytes, 2000);
  ASSERT_TRUE(from);
  EXPECT_EQ(*from, *server);
  EXPECT_EQ(bytes, std::vector<uint8_t>(48, 0x24));
  EXPECT_FALSE(network.Receive(bytes, 50)) << "one reply, heard once";
}

}  // namespace
}  // namespace qom
