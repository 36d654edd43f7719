// What the program says about its clock: the Home tab's line and the log's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"

namespace qom {

// What the Home tab's clock line shows.
struct ClockStatus {
  bool synced = false;            // a sync (this run or a kept one) gave an offset
  int64_t offsetUs = 0;           // true time = PC + offset, as it stands now
  std::string server;             // of the last good sync
  LocalTime syncedAt;             // the true local time of the last good sync
  int64_t sinceSyncMs = 0;        // how long ago it was
  std::optional<int64_t> refusedOffsetUs;  // the last sync measured more than kMaxAppliedOffsetUs
  double ratePpm = 0.0;           // how fast the offset moves on: µs per second
};

// "时钟：比标准时间快 12.3 秒，已校准（ntp.aliyun.com，10:32）", "时钟：准确（误差
// 0.01 秒，...）" below 50 ms, "时钟：未校准（无法连接时间服务器）" before any
// sync; a sync more than a day old is named by its age in days.
std::string ClockLineText(const ClockStatus& status);
// How long the line goes on reading as it does by itself: until the offset,
// moving on at its rate, or the age in days changes what it says. None when
// nothing moves it (no sync yet, or a refused offset): only a sync does.
std::optional<int64_t> MsUntilClockLineChanges(const ClockStatus& status);

// "    时间校准：电脑时钟快12.3秒，服务器：ntp.aliyun.com"
std::string SyncLogLine(int64_t offsetUs, const std::string& server);
// "    时间服务器无响应：" and the servers.
std::string NoAnswerLogLine(const std::vector<std::string>& servers);
// "    电脑时钟与标准时间相差过大，未自动校准：" and the difference, then what to do.
std::string TooFarLogLine(int64_t offsetUs);
std::string TooFarAdviceLogLine();
// The Windows clock was set by the offset.
std::string PcClockSetLogLine(int64_t offsetUs);
std::string PcClockNotSetLogLine();

// "快12.3秒" / "慢12.3秒": how the PC's clock stands against true time.
std::string PcClockDifference(int64_t offsetUs);

}  // namespace qom
