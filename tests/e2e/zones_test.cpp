// A task on this PC and on a zone of IP speakers: at its minute the sound
// card plays it and a receiver of the scenario's own on 127.0.0.1 (the
// zone's address) gets its stream: PCMU packets every 20 ms from the
// minute less the zone's lead, none lost or out of order, that decode to
// the music's tone at the task's volume, with a sender report and a BYE.
// A second zone of the task is on 127.255.255.255, the loopback's
// broadcast, which a socket without SO_BROADCAST refuses to send to (and
// which could reach no other machine if it did): its failure is logged
// once, and the sound card and the first zone ring on unhurt.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio_fixtures_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "stream/g711.h"
#include "../stream/rtp_reader.h"
#include "../stream/tone_measure.h"
#include "support/data_files.h"
#include "support/host.h"
#include "support/qom_user.h"
#include "support/wall_clock.h"

namespace qom::e2e {
namespace {

constexpr int kLeadSeconds = 25;
constexpr int kZoneLeadMs = 100;
constexpr LocalTime kMs = kSecond / 1000;

struct Arrival {
  LocalTime at;
  std::vector<uint8_t> bytes;
};

// The zone's two ports on 127.0.0.1, read on a thread until the BYE.
class ZoneReceiver {
 public:
  ZoneReceiver() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    for (u_short port = static_cast<u_short>(46000 + (GetCurrentProcessId() % 500) * 2); port < 64000; port += 2) {
      if (Bind(_rtp, port) && Bind(_rtcp, static_cast<u_short>(port + 1))) {
        this->port = port;
        break;
      }
      Close();
    }
  }
  ~ZoneReceiver() {
    _stop = true;
    if (_thread.joinable()) _thread.join();
    Close();
    WSACleanup();
  }

  void Start() {
    _thread = std::thread([this] {
      while (!_stop && !_bye) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(_rtp, &ready);
        FD_SET(_rtcp, &ready);
        timeval wait{0, 200000};
        if (select(0, &ready, nullptr, nullptr, &wait) <= 0) continue;
        for (SOCKET s : {_rtp, _rtcp}) {
          if (!FD_ISSET(s, &ready)) continue;
          char buffer[2048];
          const int n = recv(s, buffer, sizeof buffer, 0);
          if (n <= 0) continue;
          const LocalTime at = LocalNow();
          std::lock_guard lock(_mutex);
          std::vector<uint8_t> bytes(buffer, buffer + n);
          if (s == _rtcp && test::SplitRtcp(bytes).back().type == 203) _bye = true;
          (s == _rtp ? rtp : rtcp).push_back({at, std::move(bytes)});
        }
      }
    });
  }
  void StopAt(LocalTime moment) {
    while (!_bye && LocalNow() < moment) Sleep(50);
    _stop = true;
    _thread.join();
  }

  u_short port = 0;
  std::vector<Arrival> rtp, rtcp;

 private:
  static bool Bind(SOCKET& s, u_short port) {
    s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const int size = 1 << 20;
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(0x7F000001);
    at.sin_port = htons(port);
    return bind(s, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
  }
  void Close() {
    if (_rtp != INVALID_SOCKET) closesocket(_rtp);
    if (_rtcp != INVALID_SOCKET) closesocket(_rtcp);
    _rtp = _rtcp = INVALID_SOCKET;
  }
  SOCKET _rtp = INVALID_SOCKET, _rtcp = INVALID_SOCKET;
  std::atomic<bool> _stop{false}, _bye{false};
  std::mutex _mutex;
  std::thread _thread;
};

TEST(Zones, ATaskRingsOnThisPcAndOnItsZoneAtItsMinuteWhileAnUnreachableZoneFails) {
  test::InstalledCopy folder;
  ASSERT_TRUE(folder.Copied());
  ZoneReceiver receiver;
  ASSERT_NE(receiver.port, 0);
  const PlannedMinute start = MinuteAtLeast(kLeadSeconds);
  const PlannedMinute end = MinuteAfter(start);
  // The one-second 1 kHz tone at half of full scale, twice, at volume 50.
  const TaskCells task = {"", "1", TimeText(start), TimeText(end), "2", test::ToneFixture("tone_1k.mp3"), "50"};
  const std::string copy = NarrowToGbk(folder.Folder());
  ASSERT_TRUE(WriteOneTickedTask(copy, task));
  ASSERT_TRUE(test::WriteWholeFile(copy + "\\QOMdata\\qomin4.ini", BytesOf("[播放区域]\r\n0=0,1,2\r\n")));
  ASSERT_TRUE(test::WriteWholeFile(copy + "\\QOMdata\\qomzone.ini",
                                   BytesOf("[区域1]\r\n名称=本机测试\r\n地址=127.0.0.1\r\n端口=" +
                                           std::to_string(receiver.port) + "\r\n编码=PCMU\r\n提前毫秒=" +
                                           std::to_string(kZoneLeadMs) + "\r\n启用=真\r\n" +
                                           "[区域2]\r\n名称=不可达区域\r\n地址=127.255.255.255\r\n端口=" +
                                           std::to_string(receiver.port) + "\r\n启用=真\r\n")));

  QomUser user(folder);
  ASSERT_TRUE(user.Start());
  ASSERT_EQ(user.Rows().size(), 1u);
  receiver.Start();
  WaitUntil(start.start);
  EXPECT_TRUE(user.WaitForLogInMinute(LogStamp(start.start), "    任务开始播放，任务ID：1", 5000)) << user.Log();
  EXPECT_TRUE(user.WaitForLogInMinute(LogStamp(start.start), "    区域广播：本机测试、不可达区域", 5000))
      << user.Log();
  EXPECT_TRUE(WaitForMusic(3000)) << "the sound card plays it too";
  receiver.StopAt(start.start + 10 * kSecond);

  ASSERT_EQ(receiver.rtp.size(), 100u) << "two seconds of 20 ms packets";
  const test::RtpFields first = test::ReadRtp(receiver.rtp[0].bytes);
  std::vector<int16_t> pcm;
  std::vector<double> gapsMs;
  for (size_t k = 0; k < receiver.rtp.size(); ++k) {
    const test::RtpFields f = test::ReadRtp(receiver.rtp[k].bytes);
    EXPECT_EQ(f.payloadType, 0);
    EXPECT_EQ(f.sequence, uint16_t(first.sequence + k)) << "in order, none lost";
    EXPECT_EQ(f.timestamp, uint32_t(first.timestamp + 160 * k));
    for (size_t i = 12; i < receiver.rtp[k].bytes.size(); ++i) pcm.push_back(DecodeMuLaw(receiver.rtp[k].bytes[i]));
    if (k > 0) gapsMs.push_back(double(receiver.rtp[k].at - receiver.rtp[k - 1].at) / double(kMs));
  }
  const double firstMs = (double(receiver.rtp[0].at) - double(start.start - kZoneLeadMs * kMs)) / double(kMs);
  std::sort(gapsMs.begin(), gapsMs.end());
  std::printf("first packet %.1f ms after the minute less the lead; gaps median %.1f ms, largest %.1f ms\n", firstMs,
              gapsMs[gapsMs.size() / 2], gapsMs.back());
  EXPECT_LT(std::abs(firstMs), 50.0) << "the first packet leaves at the minute less the zone's lead";
  const size_t from = pcm.size() / 10, to = pcm.size() * 4 / 10;
  EXPECT_NEAR(test::ZeroCrossingFrequency(pcm, from, to, 8000), 1000, 10) << "the music's pitch";
  EXPECT_NEAR(test::AmplitudeAt(pcm, from, to, 1000, 8000), 16384 * 0.5, 16384 * 0.5 * 0.1) << "at the task's volume";

  ASSERT_GE(receiver.rtcp.size(), 2u);
  EXPECT_EQ(test::SplitRtcp(receiver.rtcp.front().bytes).front().type, 200) << "a sender report";
  EXPECT_EQ(test::SplitRtcp(receiver.rtcp.back().bytes).back().type, 203) << "and the BYE";

  const std::string failed = "    区域广播失败：不可达区域，";
  size_t failures = 0;
  for (const std::string& line : user.LogLines()) {
    const std::string message = MessageOfLine(line);
    if (message.rfind(failed, 0) != 0) continue;
    ++failures;
    EXPECT_GT(message.size(), failed.size()) << "with the reason";
    EXPECT_EQ(StampOfLine(line).substr(0, 13), LogStamp(start.start).substr(0, 13)) << line;
  }
  EXPECT_EQ(failures, 1u) << "once for the start\n" << user.Log();

  EXPECT_TRUE(user.CloseWithEscAnsweringYes());
}

}  // namespace
}  // namespace qom::e2e
