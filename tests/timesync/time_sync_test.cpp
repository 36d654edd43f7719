// A sync as a whole against simulated servers: the offset the true clock
// takes, what a silent server, a kiss-of-death, a false ticker and a far
// offset do, how often the servers are asked, the log lines, the kept
// state and the Windows clock set when the box asks for it.
#include "timesync/time_sync.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "sim_network.h"
#include "support/call_journal.h"
#include "support/fake_log.h"

namespace qom {
namespace {

constexpr int64_t kSecondUs = 1000000;
constexpr int64_t kMs = 1000;

// The log's lines without their time stamps.
std::vector<std::string> Messages(const fakes::FakeLog& log) {
  std::vector<std::string> messages;
  for (std::string line : log.Lines()) {
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") line.resize(line.size() - 2);
    const size_t start = line.find("    ");
    messages.push_back(start == std::string::npos ? line : line.substr(start));
  }
  return messages;
}

struct Rig {
  explicit Rig(int64_t pcErrorUs, TimeSyncState state = {}) : pc(pcErrorUs), network(pc), trueClock(pc) {
    sync = std::make_unique<TimeSync>(
        TimeSyncParts{network, pc, pc, trueClock, log,
                      [this](int ms) {
                        pc.Pass(int64_t{ms} * 1000);
                        return true;
                      },
                      [this](const TimeSyncState& s) { kept.push_back(s); }},
        state);
  }
  void Servers(const std::string& list) { sync->SetServers(ParseTimeServers(list)); }
  // Time passes without a sync.
  void Pass(int64_t us) {
    network.DropInFlight();
    pc.Pass(us);
  }
  int64_t OffsetUs() const { return trueClock.OffsetUsAt(LocalMs(pc.Now())); }
  // The true clock against true time, in ms.
  int64_t TrueClockErrorMs() const {
    return LocalMs(trueClock.Now()) - (pc.trueUs / 1000 + fakes::kZoneMs);
  }

  fakes::SimPc pc;
  fakes::SimNetwork network;
  TrueClock trueClock;
  fakes::CallJournal journal;
  fakes::FakeLog log{journal};
  std::vector<TimeSyncState> kept;
  std::unique_ptr<TimeSync> sync;
};

TEST(TimeSync, APcTwentySecondsSlowRingsOnTrueTime) {
  Rig rig(-20 * kSecondUs);
  rig.network.Add("127.0.0.1", 12300, 0);
  rig.Servers("127.0.0.1:12300");
  EXPECT_EQ(ClockLineText(rig.sync->Status()), "时钟：未校准（无法连接时间服务器）");
  EXPECT_EQ(rig.sync->RunIfDue(), kSyncIntervalMs - 6000 - 20);  // four tries two seconds apart, then an hour
  EXPECT_EQ(rig.network.servers["127.0.0.1:12300"].requests, 4);
  EXPECT_NEAR(static_cast<double>(rig.OffsetUs()), 20.0 * kSecondUs, 100);
  EXPECT_LE(std::llabs(rig.TrueClockErrorMs()), 1);
  EXPECT_EQ(Messages(rig.log), (std::vector<std::string>{"    时间校准：电脑时钟慢20.0秒，服务器：127.0.0.1:12300"}));
  // The log's time stamp is the true time: 10:00:06.
  EXPECT_EQ(rig.log.Lines()[0].substr(0, 15), "20261221 100006");
  EXPECT_EQ(ClockLineText(rig.sync->Status()), "时钟：比标准时间慢 20.0 秒，已校准（127.0.0.1:12300，10:00）");
  ASSERT_EQ(rig.kept.size(), 1u);
  EXPECT_EQ(rig.kept[0].server, "127.0.0.1:12300");
  ASSERT_EQ(rig.kept[0].points.size(), 1u);
  EXPECT_NEAR(static_cast<double>(rig.kept[0].points[0].offsetUs), 20.0 * kSecondUs, 100);

  // A restart from the kept state runs on true time before any sync.
  Rig again(-20 * kSecondUs, rig.kept.back());
  EXPECT_LE(std::llabs(again.TrueClockErrorMs()), 1);
}

TEST(TimeSync, ASilentServerLeavesTheOffsetAndCostsOneLinePerStreak) {
  Rig rig(-20 * kSecondUs);
  fakes::SimServer& server = rig.network.Add("127.0.0.1", 12300, 0);
  rig.Servers("127.0.0.1:12300,nowhere.invalid");
  rig.sync->RunIfDue();
  server.answers = false;
  for (int hour = 0; hour < 5; ++hour) {
    rig.Pass(kSyncIntervalMs * 1000);
    rig.sync->RunIfDue();
  }
  EXPECT_LE(std::llabs(rig.TrueClockErrorMs()), 1);  // still in force
  server.answers = true;
  rig.Pass(kSyncIntervalMs * 1000);
  rig.sync->RunIfDue();
  server.answers = false;
  rig.Pass(kSyncIntervalMs * 1000);
  rig.sync->RunIfDue();
  rig.Pass(kSyncIntervalMs * 1000);
  rig.sync->RunIfDue();
  EXPECT_EQ(Messages(rig.log), (std::vector<std::string>{
                                   "    时间服务器无响应：nowhere.invalid",
                                   "    时间校准：电脑时钟慢20.0秒，服务器：127.0.0.1:12300",
                                   "    时间服务器无响应：127.0.0.1:12300",
                                   "    时间服务器无响应：127.0.0.1:12300",
                               }));
  // The name that does not resolve is looked up at every sync.
  EXPECT_EQ(rig.network.resolves, 2 * 9);
}

TEST(TimeSync, AKissOfDeathStopsAskingThatServerForTheDay) {
  for (const char* code : {"RATE", "DENY", "RSTR"}) {
    Rig rig(-3 * kSecondUs);
    fakes::SimServer& kisser = rig.network.Add("127.0.0.1", 12301, 0);
    kisser.kiss = code;
    rig.network.Add("127.0.0.1", 12300, 0);
    rig.Servers("127.0.0.1:12301,127.0.0.1:12300");
    rig.sync->RunIfDue();
    EXPECT_EQ(kisser.requests, 1) << code;
    for (int hour = 0; hour < 4; ++hour) {  // 10:00 to 14:00
      rig.Pass(kSyncIntervalMs * 1000);
      rig.sync->RunIfDue();
    }
    EXPECT_EQ(kisser.requests, 1) << code;
    EXPECT_EQ(rig.network.servers["127.0.0.1:12300"].requests, 20) << code;
    EXPECT_LE(std::llabs(rig.TrueClockErrorMs()), 1) << code;
    // Not a failure: no line for it.
    EXPECT_EQ(Messages(rig.log), (std::vector<std::string>{"    时间校准：电脑时钟慢3.0秒，服务器：127.0.0.1:12300"}));
    rig.Pass(11 * kSyncIntervalMs * 1000);  // the next day, 01:00
    rig.sync->RunIfDue();
    EXPECT_EQ(kisser.requests, 2) << code;
  }
  // Another stratum-0 code is no answer but no reason to stop.
  Rig rig(0);
  fakes::SimServer& server = rig.network.Add("127.0.0.1", 12300, 0);
  server.kiss = "INIT";
  rig.Servers("127.0.0.1:12300");
  rig.sync->RunIfDue();
  EXPECT_EQ(server.requests, 4);
  EXPECT_FALSE(rig.trueClock.Correction());
}

TEST(TimeSync, AsksEachServerAtMostOnceAMinute) {
  Rig rig(0);
  rig.network.Add("127.0.0.1", 12300, 0);
  rig.Servers("127.0.0.1:12300");
  rig.sync->RunIfDue();
  // A resume and a time change right after: the next sync waits for the minute.
  rig.Pass(10 * kSecondUs);
  rig.sync->RequestSync();
  rig.sync->OnSystemTimeChanged();
  EXPECT_EQ(rig.sync->RunIfDue(), 60000 - 10000 - 6020);
  EXPECT_EQ(rig.network.servers["127.0.0.1:12300"].requests, 4);
  rig.Pass((60000 - 10000 - 6020) * kMs);
  rig.sync->RunIfDue();
  EXPECT_EQ(rig.network.servers["127.0.0.1:12300"].requests, 8);
  // With nothing asked for, the next is an hour on.
  EXPECT_EQ(rig.sync->RunIfDue(), kSyncIntervalMs - 6020);
}

TEST(TimeSync, AFalseTickerIsNotUsed) {
  Rig rig(0);
  rig.network.Add("127.0.0.1", 12300, 5 * kSecondUs).outUs = 1000;  // the shortest round trip
  rig.network.Add("127.0.0.1", 12301, 2 * kSecondUs);
  rig.network.Add("127.0.0.1", 12302, 2 * kSecondUs + 60 * kMs).backUs = 30000;
  rig.Servers("127.0.0.1:12300,127.0.0.1:12301,127.0.0.1:12302");
  rig.sync->RunIfDue();
  EXPECT_NEAR(static_cast<double>(rig.OffsetUs()), 2.0 * kSecondUs, 100);
  EXPECT_EQ(Messages(rig.log), (std::vector<std::string>{"    时间校准：电脑时钟慢2.0秒，服务器：127.0.0.1:12301"}));
}

TEST(TimeSync, LogsTheOffsetAgainOnlyWhenItMovedByMoreThanHalfASecond) {
  Rig rig(-1 * kSecondUs);
  fakes::SimServer& server = rig.network.Add("127.0.0.1", 12300, 0);
  rig.Servers("127.0.0.1:12300");
  rig.sync->RunIfDue();
  for (int64_t moveMs : {400, 100, 300}) {  // the PC falls behind: 1.4, 1.5, 1.8 s
    rig.pc.errorUs -= moveMs * kMs;
    rig.Pass(kSyncIntervalMs * 1000);
    rig.sync->RunIfDue();
  }
  EXPECT_EQ(Messages(rig.log), (std::vector<std::string>{"    时间校准：电脑时钟慢1.0秒，服务器：127.0.0.1:12300",
                                                         "    时间校准：电脑时钟慢1.8秒，服务器：127.0.0.1:12300"}));
  EXPECT_EQ(server.requests, 16);
}

TEST(TimeSync, AnOffsetOfMoreThan1000SecondsIsShownButNotApplied) {
  Rig rig(-3 * 86400LL * kSecondUs);  // the PC's date three days behind
  rig.network.Add("127.0.0.1", 12300, 0);
  rig.Servers("127.0.0.1:12300");
  rig.sync->SetAdjustPcClock(true);
  rig.sync->RunIfDue();
  rig.Pass(kSyncIntervalMs * 1000);
  rig.sync->RunIfDue();
  EXPECT_FALSE(rig.trueClock.Correction());
  EXPECT_EQ(rig.pc.adjustCalls, 0);
  EXPECT_TRUE(rig.kept.empty());
  EXPECT_EQ(Messages(rig.log), (std::vector<std::string>{"    电脑时钟与标准时间相差过大，未自动校准：慢259200.0秒",
                                                         TooFarAdviceLogLine()}));
  EXPECT_EQ(ClockLineText(rig.sync->Status()), "时钟：与标准时间相差过大（电脑时钟慢259200.0秒），未自动校准");

  // Just within: applied.
  Rig near(-999 * kSecondUs);
  near.network.Add("127.0.0.1", 12300, 0);
  near.Servers("127.0.0.1:12300");
  near.sync->RunIfDue();
  EXPECT_LE(std::llabs(near.TrueClockErrorMs()), 1);
}

TEST(TimeSync, SetsTheWindowsClockWhenAskedAndMeasuresAgain) {
  Rig rig(-20 * kSecondUs);
  rig.network.Add("127.0.0.1", 12300, 0);
  rig.Servers("127.0.0.1:12300");
  rig.sync->SetAdjustPcClock(true);
  const int64_t wait = rig.sync->RunIfDue();
  EXPECT_EQ(rig.pc.adjustCalls, 1);
  EXPECT_LE(std::llabs(rig.pc.errorUs), 100);  // the PC's clock is now right
  EXPECT_LE(std::llabs(rig.TrueClockErrorMs()), 1);  // and the true clock adds nothing to it
  EXPECT_EQ(wait, 60000 - 6020);  // measured anew as soon as the server may be asked
  rig.Pass(wait * kMs);
  rig.sync->RunIfDue();
  EXPECT_EQ(rig.pc.adjustCalls, 1);  // within half a second: left alone
  EXPECT_LE(std::llabs(rig.OffsetUs()), 100);
  EXPECT_EQ(Messages(rig.log), (std::vector<std::string>{"    时间校准：电脑时钟慢20.0秒，服务器：127.0.0.1:12300",
                                                         "    已校准电脑时间：拨快20.0秒"}));

  // Not elevated: said so, and the true clock takes the offset instead.
  Rig plain(-20 * kSecondUs);
  plain.network.Add("127.0.0.1", 12300, 0);
  plain.Servers("127.0.0.1:12300");
  plain.sync->SetAdjustPcClock(true);
  plain.pc.mayAdjust = false;
  plain.sync->RunIfDue();
  EXPECT_EQ(plain.pc.errorUs, -20 * kSecondUs);
  EXPECT_LE(std::llabs(plain.TrueClockErrorMs()), 1);
  EXPECT_EQ(Messages(plain.log).back(), PcClockNotSetLogLine());

  // The box clear: never set.
  Rig off(-20 * kSecondUs);
  off.network.Add("127.0.0.1", 12300, 0);
  off.Servers("127.0.0.1:12300");
  off.sync->RunIfDue();
  EXPECT_EQ(off.pc.adjustCalls, 0);
}

TEST(TimeSync, BetweenSyncsTheOffsetFollowsTheMeasuredRate) {
  Rig rig(0);
  rig.network.Add("127.0.0.1", 12300, 0);
  rig.Servers("127.0.0.1:12300");
  // The PC gains 100 ppm: 0.36 s an hour.
  for (int hour = 0; hour < 4; ++hour) {
    rig.sync->RunIfDue();
    rig.network.DropInFlight();
    rig.pc.Pass(kSyncIntervalMs * 1000);
    rig.pc.errorUs += 360000;
  }
  rig.sync->RunIfDue();
  EXPECT_NEAR(rig.kept.back().ratePpm, -100.0, 0.5);
  // A day without network: the true clock stays within a few ms.
  rig.network.servers["127.0.0.1:12300"].answers = false;
  for (int hour = 0; hour < 24; ++hour) {
    rig.Pass(kSyncIntervalMs * 1000);
    rig.pc.errorUs += 360000;
    rig.sync->RunIfDue();
  }
  EXPECT_GT(std::llabs(rig.pc.errorUs), 8 * kSecondUs);
  EXPECT_LE(std::llabs(rig.TrueClockErrorMs()), 100);
}

}  // namespace
}  // namespace qom

namespace qom {
namespace {

TEST(TimeSync, WithTheBoxClearedTheClockIsThePcsOwnUntilItIsTickedAgain) {
  Rig first(-20 * kSecondUs);
  first.network.Add("127.0.0.1", 12300, 0);
  first.Servers("127.0.0.1:12300");
  first.sync->RunIfDue();
  // A restart with the box cleared: the kept offset is not used.
  Rig rig(-20 * kSecondUs, first.kept.back());
  rig.network.Add("127.0.0.1", 12300, 0);
  rig.Servers("127.0.0.1:12300");
  rig.sync->SetActive(false);
  EXPECT_FALSE(rig.trueClock.Correction());
  EXPECT_EQ(rig.TrueClockErrorMs(), -20000);
  rig.sync->SetActive(true);
  EXPECT_LE(std::llabs(rig.TrueClockErrorMs()), 1);
  EXPECT_EQ(rig.sync->RunIfDue(), kSyncIntervalMs - 6020) << "ticked again: a sync at once";
  EXPECT_EQ(rig.network.servers["127.0.0.1:12300"].requests, 4);
}

}  // namespace
}  // namespace qom

namespace qom {
namespace {

TEST(TimeSync, AClockSetWhileTheProgramWasNotRunningStartsTheRateAfresh) {
  Rig first(0);
  first.network.Add("127.0.0.1", 12300, 0);
  first.Servers("127.0.0.1:12300");
  // Three hourly syncs of a PC that loses 50 ppm (0.18 s an hour).
  for (int hour = 0; hour < 3; ++hour) {
    first.sync->RunIfDue();
    first.Pass(kSyncIntervalMs * 1000);
    first.pc.errorUs -= 180000;
  }
  first.sync->RunIfDue();
  ASSERT_NEAR(first.kept.back().ratePpm, 50.0, 0.5);
  // Closed; Windows sets its clock 40 s forward meanwhile; started again.
  Rig again(first.pc.errorUs + 40 * kSecondUs, first.kept.back());
  again.pc.trueUs = first.pc.trueUs + kSyncIntervalMs * 1000;
  again.pc.errorUs -= 180000;
  again.network.Add("127.0.0.1", 12300, 0);
  again.Servers("127.0.0.1:12300");
  again.sync->RunIfDue();
  EXPECT_EQ(again.kept.back().points.size(), 1u) << "the syncs before the clock was set are not fitted";
  EXPECT_NEAR(again.kept.back().ratePpm, 50.0, 0.5) << "the rate stays";
  EXPECT_LE(std::llabs(again.TrueClockErrorMs()), 1);
}

}  // namespace
}  // namespace qom
