/*
 * Runs a NetworkZoneBell through Arm, Start, Drop and Stop against a zone file held in memory, a
 * decoder that makes a tone, and senders that keep their datagrams instead of putting them on a
 * network. Datagrams collect in the fixture's sent map under the zone's name, guarded by mutex,
 * with changed notified at each one so that a test can wait for a stream to finish. What the bell
 * says is read back from the fake log. The tests then compare packet counts, payload types and log
 * lines.
 */
#include "schedule/network_zone_bell.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>

#include "common/gbk_literals.h"
#include "stream/jumping_waiter.h"
#include "stream/rtp_reader.h"
#include "stream/tone_measure.h"
#include "support/call_journal.h"
#include "support/fake_clock.h"
#include "support/fake_log.h"
#include "support/memory_file_system.h"

namespace qom {
namespace {

using namespace fakes;

// One second of a tone, whatever the path; none for a path "missing".
class ToneDecoder : public PcmDecoder {
 public:
  PcmFormat Format() const override { return {16000, 1}; }
  bool Decode(PcmChunk& chunk) override {
    // The first call hands over the whole tone as one chunk and later calls report the end. There
    // is no rewind, so a second loop needs a new decoder or the samples kept from the first pass.
    if (_done) return false;
    _done = true;
    chunk.format = Format();
    chunk.samples = test::Tone(1000, 10000, 16000, 16000);
    return true;
  }

 private:
  bool _done = false;
};

class RecordingSender : public DatagramSender {
 public:
  // Keeps references to the fixture's map, mutex and condition variable, so a sender must not
  // outlive the fixture.
  RecordingSender(std::map<std::string, std::vector<std::vector<uint8_t>>>& sent, std::mutex& mutex,
                  std::condition_variable& changed)
      : _sent(sent), _mutex(mutex), _changed(changed) {}
  std::string Open(size_t target, const StreamTarget& to) override {
    // Send gets only the target's number, so the name is kept here to build the key under which
    // its datagrams are filed.
    _names[target] = to.name;
    return "";
  }
  std::string Send(size_t target, StreamSend::Port port, std::span<const uint8_t> bytes) override {
    std::lock_guard lock(_mutex);
    // RTP goes under the zone's name and the other port under the name plus " rtcp", so 礼堂 fills
    // "礼堂" and "礼堂 rtcp". The map entry is created together with its first datagram, so an entry
    // made here is not empty.
    _sent[_names[target] + (port == StreamSend::Port::Rtp ? "" : " rtcp")].emplace_back(bytes.begin(), bytes.end());
    _changed.notify_all();
    return "";
  }
  void Close(size_t) override {}

 private:
  std::map<std::string, std::vector<std::vector<uint8_t>>>& _sent;
  std::mutex& _mutex;
  std::condition_variable& _changed;
  std::map<size_t, std::string> _names;
};

// A wait that lasts until a wake: the streams never reach their time.
class HoldingWaiter : public StreamWaiter {
 public:
  bool WaitUntil(int64_t) override {
    std::unique_lock lock(_mutex);
    // The flag stays set once woken, so a Wake that comes before the wait is not lost and any
    // later wait returns at once.
    _wake.wait(lock, [this] { return _woken; });
    return false;
  }
  void Wake() override {
    std::lock_guard lock(_mutex);
    _woken = true;
    _wake.notify_all();
  }

 private:
  std::mutex _mutex;
  std::condition_variable _wake;
  bool _woken = false;
};

const std::string kZoneFile = "C:\\铃\\QOMdata\\qomzone.ini";

class NetworkZoneBellTest : public ::testing::Test {
 protected:
  NetworkZoneBellTest() {
    // Zone 1 names no codec, zone 2 asks for G722 and a lead of 200 ms, zone 3 has the port that
    // the first test expects to be refused, and zone 4 is switched off. Zone 9, used below, is
    // left out on purpose of this text.
    files.files[kZoneFile] =
        "[区域1]\r\n名称=教学楼\r\n地址=127.0.0.1\r\n端口=50000\r\n"
        "[区域2]\r\n名称=礼堂\r\n地址=127.0.0.1\r\n端口=50010\r\n编码=G722\r\n提前毫秒=200\r\n"
        "[区域3]\r\n名称=操场\r\n地址=127.0.0.1\r\n端口=50021\r\n"
        "[区域4]\r\n名称=食堂\r\n地址=127.0.0.1\r\n启用=假\r\n";
  }

  NetworkZoneBell& Bell(bool holding = false) {
    // Each call replaces the bell but keeps the log, the files and the sent datagrams, so a test
    // that calls it twice must tell old lines from new ones.
    bell = std::make_unique<NetworkZoneBell>(NetworkZoneBellParts{
        .files = files,
        .zoneFile = kZoneFile,
        .decoders = [](const std::string& path) -> std::unique_ptr<PcmDecoder> {
          if (path == "missing") return nullptr;
          return std::make_unique<ToneDecoder>();
        },
        .musicPathFor = {},
        .streamClock = streamClock,
        .newSender = [this] { return std::make_unique<RecordingSender>(sent, mutex, changed); },
        .newWaiter = [this, holding]() -> std::unique_ptr<StreamWaiter> {
          // Held streams cannot reach their time, so whatever a test finds in sent did not come
          // from a stream that was merely quick.
          if (holding) return std::make_unique<HoldingWaiter>();
          return std::make_unique<test::JumpingWaiter>(streamClock);
        },
        .log = log,
        .logClock = clock});
    return *bell;
  }

  static Task TaskOn(TaskZones zones, std::string music = "C:\\bell.mp3") {
    Task task;
    task.id = "7";
    // Two loops of the one-second tone at 50 packets a second make the 100 packets that the tests
    // count.
    task.loops = 2;
    task.volume = 0.5f;
    task.musicPath = std::move(music);
    task.zones = std::move(zones);
    return task;
  }

  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    // The 17 taken off the length is the 15 characters of the stamp plus the 2 of the line end.
    // The four leading spaces in the expected lines belong to the logged text. A line shorter than
    // 15 characters would make substr throw.
    for (const std::string& line : log.Lines()) lines.push_back(line.substr(15, line.size() - 17));  // no stamp, no \r\n
    return lines;
  }

  // Until each zone named has said BYE: its stream ran to its end.
  void WaitForTheEnd(const std::vector<std::string>& names) {
    std::unique_lock lock(mutex);
    // The wait gives up the mutex while it sleeps, which lets Send record. It has no time limit,
    // so a stream that never says BYE hangs the test.
    changed.wait(lock, [&] {
      for (const std::string& name : names) {
        const auto rtcp = sent.find(name + " rtcp");
        // RTCP packet type 203 is BYE. Several packets can share one datagram, so the last packet
        // of the latest datagram is the one that counts.
        if (rtcp == sent.end() || test::SplitRtcp(rtcp->second.back()).back().type != 203) return false;
      }
      return true;
    });
  }

  size_t Count(const std::string& key) {
    std::lock_guard lock(mutex);
    // Looks before indexing, since sent[key] would add an empty entry for a zone that sent
    // nothing. It takes the mutex itself, so a caller must not hold it already.
    return sent.count(key) ? sent[key].size() : 0;
  }

  CallJournal journal;
  FakeLog log{journal};
  FakeClock clock{At(2026, 12, 21, 8, 0, 0)};
  MemoryFileSystem files;
  test::JumpingClock streamClock{1'000'000'000};
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, std::vector<std::vector<uint8_t>>> sent;
  // Declared last and so destroyed first, while the map, mutex and condition variable that its
  // senders refer to still exist.
  std::unique_ptr<NetworkZoneBell> bell;
};

// The armed zones ring the start: each zone's stream whole, in its codec;
// zones that are switched off say nothing, missing or bad ones say why,
// after the start's line.
TEST_F(NetworkZoneBellTest, ArmedZonesRingTheStartAndTheOthersSayWhyNot) {
  NetworkZoneBell& zones = Bell();
  zones.Arm(TaskOn({0, 1, 2, 3, 4, 9}), 5000);
  zones.Start(TaskOn({0, 1, 2, 3, 4, 9}));
  // Both streams have said BYE before Stop, so the counts below are those of complete streams.
  WaitForTheEnd({"教学楼", "礼堂"});
  zones.Stop();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"    区域广播：教学楼、礼堂", "    区域广播失败：区域3，端口=50021 无效",
                                               "    区域广播失败：区域9，未设置"}));
  EXPECT_EQ(Count("教学楼"), 100u);  // one second at 50 packets, twice
  EXPECT_EQ(Count("礼堂"), 100u);
  EXPECT_EQ(Count("食堂"), 0u);
  // Taken only after the Count calls, which lock the same non-recursive mutex.
  std::lock_guard lock(mutex);
  // Static RTP payload types: 0 is PCMU, which a zone without a codec gets, and 9 is G722.
  EXPECT_EQ(test::ReadRtp(sent["教学楼"][0]).payloadType, 0);
  EXPECT_EQ(test::ReadRtp(sent["礼堂"][0]).payloadType, 9);
  EXPECT_EQ(test::SplitRtcp(sent["礼堂 rtcp"].back()).back().type, 203);
}

TEST_F(NetworkZoneBellTest, AStartWithoutAnArmRingsAtOnce) {
  NetworkZoneBell& zones = Bell();
  zones.Start(TaskOn({1}));
  WaitForTheEnd({"教学楼"});
  zones.Stop();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"    区域广播：教学楼"}));
  EXPECT_EQ(Count("教学楼"), 100u);
}

// A dropped arm and a stop before the minute send nothing at all.
TEST_F(NetworkZoneBellTest, ADroppedArmSendsNothing) {
  NetworkZoneBell& zones = Bell(true);
  zones.Arm(TaskOn({1, 2}), 5000);
  zones.Drop();
  // Starting with no zones shows that nothing from the dropped arm is left to ring. The empty map
  // also rules out RTCP, so not even a BYE went out.
  zones.Start(TaskOn({}));
  EXPECT_TRUE(Lines().empty());
  std::lock_guard lock(mutex);
  EXPECT_TRUE(sent.empty());
}

// With the zone file unreadable the names are unknown and the lines give zone numbers; with only
// the music missing they give names, after the usual line of the start.
TEST_F(NetworkZoneBellTest, NoZoneFileOrNoMusicIsOneLineEachZone) {
  struct Case {
    const char* what;
    bool unreadable;
    std::string music;
    std::vector<std::string> lines;
  } cases[] = {
      {"unreadable zone file", true, "C:\\bell.mp3",
       {"    区域广播失败：区域1，无法读取区域文件", "    区域广播失败：区域2，无法读取区域文件"}},
      {"no music", false, "missing",
       {"    区域广播：教学楼、礼堂", "    区域广播失败：教学楼，无法读取音乐文件", "    区域广播失败：礼堂，无法读取音乐文件"}},
  };
  for (const Case& c : cases) {
    if (c.unreadable) files.unreadable.insert(kZoneFile);
    // The log runs on across the cases, so only the lines from this index onwards belong to the
    // current one.
    const size_t before = Lines().size();
    NetworkZoneBell& zones = Bell();
    zones.Start(TaskOn({1, 2}, c.music));
    zones.Stop();
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()), c.lines)
        << c.what;
    // Makes the zone file readable again for the next case, which needs the zones' names.
    files.unreadable.clear();
  }
}

TEST_F(NetworkZoneBellTest, ATaskOfThisPcOnlySendsNothing) {
  NetworkZoneBell& zones = Bell();
  zones.Arm(TaskOn({0}), 5000);
  zones.Start(TaskOn({0}));
  zones.Stop();
  EXPECT_TRUE(Lines().empty());
  std::lock_guard lock(mutex);
  EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace qom
