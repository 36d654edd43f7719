/*
 * Drives a whole StreamSession by hand on one thread: RunToEnd pumps it, moves the clock to the
 * time Pump asks for and repeats until there is none. The sender keeps each datagram that went
 * through with its target, port and time, and the tests compare these records with the 20 ms
 * schedule. The clock must outlive the sender, which refers to it for the times.
 */
#include "stream/stream_session.h"

#include <gtest/gtest.h>

#include <set>

#include "common/gbk_literals.h"
#include "stream/rtp_reader.h"

namespace qom {
namespace {

class TestClock : public StreamClock {
 public:
  int64_t now = 0;
  int64_t NowUs() const override { return now; }
  int64_t UnixMicros() const override { return now; }
};

// Records what each target is sent; opens and sends fail where told.
class RecordingSender : public DatagramSender {
 public:
  struct Datagram {
    size_t target;
    StreamSend::Port port;
    std::vector<uint8_t> bytes;
    int64_t at;
  };
  explicit RecordingSender(const TestClock& clock) : _clock(clock) {}
  std::string Open(size_t target, const StreamTarget&) override {
    // Noted before the refusal, so opened holds the attempts, including those that fail.
    opened.insert(target);
    // The text returned here is what the session logs after the zone's name.
    return refuseOpen.count(target) ? "无法连接" : "";
  }
  std::string Send(size_t target, StreamSend::Port port, std::span<const uint8_t> bytes) override {
    // A refused datagram is not recorded, so sent holds only what went through.
    if (refuseSend.count(target)) return "发送失败";
    sent.push_back({target, port, {bytes.begin(), bytes.end()}, _clock.now});
    return "";
  }
  void Close(size_t target) override { closed.insert(target); }

  std::set<size_t> refuseOpen, refuseSend, opened, closed;
  std::vector<Datagram> sent;

 private:
  const TestClock& _clock;
};

constexpr int64_t kMinute = 120'000'000;

std::map<StreamCodec, CodedMusic> Music() {
  std::map<StreamCodec, CodedMusic> music;
  auto pcmu = std::make_shared<std::vector<uint8_t>>(1600);
  // The bytes vary so that payloads sent out of order show: packet 1 starts with 160 * 7 = 1120,
  // which is 96 in a byte, where packet 0 starts with 0.
  for (size_t i = 0; i < pcmu->size(); ++i) (*pcmu)[i] = uint8_t(i * 7);
  music[StreamCodec::Pcmu] = pcmu;
  music[StreamCodec::G722] = std::make_shared<std::vector<uint8_t>>(800, 0x3D);
  return music;
}

std::vector<StreamTarget> Targets() {
  return {{"教学楼", 0xEF000001, 50000, StreamCodec::Pcmu, 8, 0},
          {"操场", 0x7F000001, 50010, StreamCodec::Pcmu, 1, 200},
          {"礼堂", 0x7F000001, 50020, StreamCodec::G722, 1, 0},
          {"食堂", 0x7F000001, 50030, StreamCodec::Pcma, 1, 0}};  // no coding: nothing sent
}

std::vector<std::string> RunToEnd(TestClock& clock, RecordingSender& sender, std::vector<StreamTarget> targets,
                                  const std::function<void(StreamSession&)>& before = {}) {
  std::vector<std::string> log;
  // Four seconds ahead is more than the longest lead used here, 200 ms, so no stream starts late.
  clock.now = kMinute - 4'000'000;
  StreamSession session(clock, sender, std::move(targets), Music(), 2, kMinute,
                        [&](const std::string& line) { log.push_back(line); });
  // Called before the first Pump, so a StopAt made here holds from the first packet on.
  if (before) before(session);
  // The bound keeps a session that never finishes from hanging the test.
  for (int i = 0; i < 10000; ++i) {
    const std::optional<int64_t> next = session.Pump();
    if (!next) break;
    // The clock never goes back, even if Pump names a time already past.
    clock.now = std::max(clock.now, *next);
  }
  return log;
}

std::vector<RecordingSender::Datagram> RtpOf(const RecordingSender& sender, size_t target) {
  std::vector<RecordingSender::Datagram> out;
  for (const auto& d : sender.sent) {
    if (d.target == target && d.port == StreamSend::Port::Rtp) out.push_back(d);
  }
  return out;
}

// Zones of one codec carry the one coding, each as a stream of its own
// (its ids, its lead); each stream ends with its BYE.
TEST(StreamSession, ZonesShareTheCodingAndKeepTheirOwnStreams) {
  TestClock clock;
  RecordingSender sender(clock);
  // The empty log also shows that a zone without a coding is not reported as a failure.
  EXPECT_TRUE(RunToEnd(clock, sender, Targets()).empty());
  const auto first = RtpOf(sender, 0), second = RtpOf(sender, 1), third = RtpOf(sender, 2);
  ASSERT_EQ(first.size(), 20u);   // 1600 bytes twice
  ASSERT_EQ(second.size(), 20u);
  ASSERT_EQ(third.size(), 10u);   // 800 bytes twice
  EXPECT_TRUE(RtpOf(sender, 3).empty());
  // Zone 3 asks for Pcma, which Music() does not hold, so it is not even opened.
  EXPECT_EQ(sender.opened, (std::set<size_t>{0, 1, 2}));
  EXPECT_EQ(sender.closed, (std::set<size_t>{0, 1, 2}));
  for (size_t k = 0; k < first.size(); ++k) {
    // The payload follows the 12-byte RTP header; the headers themselves differ, since each stream
    // has its own ids.
    EXPECT_TRUE(std::equal(first[k].bytes.begin() + 12, first[k].bytes.end(), second[k].bytes.begin() + 12)) << k;
    EXPECT_EQ(first[k].at, kMinute + int64_t(k) * 20'000);
    // A lead of 200 ms is 10 packets: this zone sends its packet 10 as the first zone sends its
    // packet 0.
    EXPECT_EQ(second[k].at, kMinute - 200'000 + int64_t(k) * 20'000);
  }
  EXPECT_NE(test::ReadRtp(first[0].bytes).ssrc, test::ReadRtp(second[0].bytes).ssrc);
  EXPECT_EQ(test::ReadRtp(third[0].bytes).payloadType, 9);
  // Zone 3 is left out because it sent nothing, and last would stay null.
  for (size_t target : {0u, 1u, 2u}) {
    const RecordingSender::Datagram* last = nullptr;
    for (const auto& d : sender.sent) {
      if (d.target == target) last = &d;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->port, StreamSend::Port::Rtcp);
    EXPECT_EQ(test::SplitRtcp(last->bytes).back().type, 203) << target;
  }
}

// A zone that cannot be opened, or whose sends fail, is named once in the
// log; the other zones send all they have.
TEST(StreamSession, AFailingZoneIsLoggedOnceAndTheOthersRingOn) {
  TestClock clock;
  RecordingSender sender(clock);
  sender.refuseOpen = {0};
  sender.refuseSend = {2};
  const std::vector<std::string> log = RunToEnd(clock, sender, Targets());
  // The refused open comes first, as opening precedes sending; the second zone had 10 packets to
  // send, yet gets a single line.
  EXPECT_EQ(log, (std::vector<std::string>{"    区域广播失败：教学楼，无法连接", "    区域广播失败：礼堂，发送失败"}));
  EXPECT_TRUE(RtpOf(sender, 0).empty());
  EXPECT_EQ(RtpOf(sender, 1).size(), 20u);
  // Zone 0 never opened and so is not closed; zone 2 opened and failed later, so it is.
  EXPECT_EQ(sender.closed, (std::set<size_t>{1, 2}));
}

TEST(StreamSession, TheTasksEndStopsEveryZone) {
  TestClock clock;
  RecordingSender sender(clock);
  RunToEnd(clock, sender, Targets(), [](StreamSession& s) { s.StopAt(kMinute + 100'000); });
  // Packets leave at 0, 20, 40, 60 and 80 ms; the one due at the stop itself, 100 ms, does not.
  EXPECT_EQ(RtpOf(sender, 0).size(), 5u);
  // From -200 ms to the stop at 100 ms there are 300 / 20 = 15 packets, of the 20 in two loops.
  EXPECT_EQ(RtpOf(sender, 1).size(), 15u);  // 200 ms earlier
  EXPECT_EQ(RtpOf(sender, 2).size(), 5u);
}

TEST(StreamSession, StartLogLineNamesTheZones) {
  // The line names the zones as given, even the last, for which Music() has no coding.
  EXPECT_EQ(ZoneStartLogLine(Targets()), "    区域广播：教学楼、操场、礼堂、食堂");
  EXPECT_EQ(ZoneStartLogLine({}), "    区域广播：");
}

}  // namespace
}  // namespace qom
