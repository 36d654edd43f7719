// The zones' sockets and timer on Windows: a stream sent to a receiver of
// the test's own on 127.0.0.1 arrives whole, in order, on its two ports,
// and decodes to the tone that went in; the timer waits as long as asked
// and a wake ends its wait. Nothing is sent anywhere but to 127.0.0.1.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "stream/g711.h"
#include "stream/jumping_waiter.h"
#include "stream/rtp_reader.h"
#include "stream/stream_music.h"
#include "stream/stream_runner.h"
#include "stream/timer_stream_waiter_win.h"
#include "stream/tone_measure.h"
#include "stream/winsock_sender_win.h"

namespace qom {
namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// Two UDP sockets on 127.0.0.1 at an even port and the one above it.
class Receiver {
 public:
  Receiver() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    for (u_short port = static_cast<u_short>(42000 + (GetCurrentProcessId() % 500) * 2); port < 64000; port += 2) {
      if (Bind(_rtp, port) && Bind(_rtcp, static_cast<u_short>(port + 1))) {
        this->port = port;
        return;
      }
      Close();
    }
  }
  ~Receiver() {
    Close();
    WSACleanup();
  }

  // What has arrived on one socket, until none comes for a while.
  std::vector<std::vector<uint8_t>> Drain(bool rtcp) {
    std::vector<std::vector<uint8_t>> got;
    const SOCKET s = rtcp ? _rtcp : _rtp;
    while (true) {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(s, &ready);
      timeval wait{1, 0};  // loopback hands a datagram over at once; this only ends the drain
      if (select(0, &ready, nullptr, nullptr, &wait) != 1) break;
      char buffer[2048];
      const int n = recv(s, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.emplace_back(buffer, buffer + n);
    }
    return got;
  }

  u_short port = 0;

 private:
  static bool Bind(SOCKET& s, u_short port) {
    s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const int size = 1 << 20;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(kLoopback);
    at.sin_port = htons(port);
    return bind(s, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
  }
  void Close() {
    if (_rtp != INVALID_SOCKET) closesocket(_rtp);
    if (_rtcp != INVALID_SOCKET) closesocket(_rtcp);
    _rtp = _rtcp = INVALID_SOCKET;
  }
  SOCKET _rtp = INVALID_SOCKET, _rtcp = INVALID_SOCKET;
};

TEST(WinsockZoneSender, StreamArrivesWholeInOrderAndDecodesToTheTone) {
  Receiver receiver;
  ASSERT_NE(receiver.port, 0);
  // Half a second of a 1 kHz tone at 44.1 kHz stereo, at volume 0.8, twice.
  StreamMusic music;
  PcmChunk chunk;
  chunk.format = {44100, 2};
  for (int16_t s : test::Tone(1000, 12000, 44100, 22050)) chunk.samples.insert(chunk.samples.end(), {s, s});
  music.Add(chunk);
  const StreamCodec codecs[] = {StreamCodec::Pcmu};
  WinsockDatagramSender sender;
  test::JumpingClock clock(5'000'000);
  std::vector<std::string> log;
  auto session = std::make_unique<StreamSession>(
      clock, sender, std::vector<StreamTarget>{{"本机测试", kLoopback, receiver.port, StreamCodec::Pcmu, 1, 100}},
      music.Encode(codecs, 0.8f), 2, 6'000'000, [&](const std::string& line) { log.push_back(line); });
  StreamRunner runner(std::move(session), std::make_unique<test::JumpingWaiter>(clock));
  runner.Join();
  EXPECT_TRUE(log.empty()) << log.front();

  const auto rtp = receiver.Drain(false);
  ASSERT_EQ(rtp.size(), 50u);
  std::vector<int16_t> pcm;
  const test::RtpFields first = test::ReadRtp(rtp[0]);
  for (size_t k = 0; k < rtp.size(); ++k) {
    const test::RtpFields f = test::ReadRtp(rtp[k]);
    EXPECT_EQ(f.version, 2);
    EXPECT_EQ(f.payloadType, 0);
    EXPECT_EQ(f.marker, k == 0 ? 1 : 0);
    EXPECT_EQ(f.sequence, uint16_t(first.sequence + k)) << "in order, none lost";
    EXPECT_EQ(f.timestamp, uint32_t(first.timestamp + 160 * k));
    EXPECT_EQ(f.ssrc, first.ssrc);
    for (size_t i = 12; i < rtp[k].size(); ++i) pcm.push_back(DecodeMuLaw(rtp[k][i]));
  }
  ASSERT_EQ(pcm.size(), 8000u);
  EXPECT_NEAR(test::ZeroCrossingFrequency(pcm, 400, 3600, 8000), 1000, 10);
  EXPECT_NEAR(test::AmplitudeAt(pcm, 400, 3600, 1000, 8000), 12000 * 0.8, 12000 * 0.8 * 0.05);

  const auto rtcp = receiver.Drain(true);
  ASSERT_GE(rtcp.size(), 2u);
  EXPECT_EQ(test::SplitRtcp(rtcp.front()).front().type, 200);
  EXPECT_EQ(test::Be32(rtcp.front(), 4), first.ssrc);
  const auto bye = test::SplitRtcp(rtcp.back());
  ASSERT_EQ(bye.size(), 3u);
  EXPECT_EQ(bye[2].type, 203);
  EXPECT_EQ(test::Be32(rtcp.back(), 20), 50u) << "the BYE's report counts every packet";
}

// A multicast zone's socket takes its TTL and loses the loopback (nothing
// is sent to it here: the group would leave the machine).
TEST(WinsockZoneSender, MulticastZoneOpens) {
  WinsockDatagramSender sender;
  EXPECT_EQ(sender.Open(0, {"组播", 0xEF0A0001, 50000, StreamCodec::Pcmu, 4, 0}), "");
  sender.Close(0);
  EXPECT_EQ(sender.Send(0, StreamSend::Port::Rtp, std::vector<uint8_t>(12)), "未打开");
}

int64_t ElapsedUs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - since).count();
}

// Only the lower bound is checked: a loaded machine wakes the thread late,
// never early (by more than the timer's tick).
TEST(TimerStreamWaiter, WaitsUntilTheTimeAndAWakeEndsIt) {
  PerformanceCounterStreamClock clock;
  TimerStreamWaiter waiter(clock);
  for (int64_t waitUs : {20'000, 35'000}) {
    const auto start = std::chrono::steady_clock::now();
    const int64_t until = clock.NowUs() + waitUs;
    EXPECT_TRUE(waiter.WaitUntil(until));
    EXPECT_GE(clock.NowUs(), until - 2'000) << waitUs;
    EXPECT_GE(ElapsedUs(start), waitUs - 2'000) << waitUs;
  }
  EXPECT_TRUE(waiter.WaitUntil(clock.NowUs() - 1000)) << "a time gone by returns at once";
  std::thread waker([&] { waiter.Wake(); });
  EXPECT_FALSE(waiter.WaitUntil(clock.NowUs() + 3'600'000'000)) << "a wake ends an hour's wait";
  waker.join();
  EXPECT_FALSE(waiter.WaitUntil(clock.NowUs() + 1000)) << "and every later one";
}

TEST(PerformanceCounterStreamClock, WallClockIsTheSystemTime) {
  PerformanceCounterStreamClock clock;
  const int64_t unixSeconds = clock.UnixMicros() / 1'000'000;
  EXPECT_NEAR(double(unixSeconds), double(std::time(nullptr)), 2.0) << "the C library's count from 1970";
}

}  // namespace
}  // namespace qom
