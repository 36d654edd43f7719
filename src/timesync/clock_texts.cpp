#include "timesync/clock_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/gbk_literals.h"

namespace qom {
namespace {

constexpr int64_t kAccurateUs = 50000;
constexpr int64_t kDayMs = 24LL * 3600 * 1000;

// |us| in seconds with the given decimals, rounded half up.
std::string Seconds(int64_t us, int decimals) {
  const uint64_t magnitude = static_cast<uint64_t>(us < 0 ? -us : us);
  const uint64_t unit = decimals == 1 ? 100000 : 10000;
  const uint64_t scaled = (magnitude + unit / 2) / unit;
  const uint64_t divisor = decimals == 1 ? 10 : 100;
  char text[40];
  std::snprintf(text, sizeof text, decimals == 1 ? "%llu.%01llu" : "%llu.%02llu",
                static_cast<unsigned long long>(scaled / divisor), static_cast<unsigned long long>(scaled % divisor));
  return text;
}

// The PC is fast when true time lies behind it.
const char* FastOrSlow(int64_t offsetUs) { return offsetUs <= 0 ? "快" : "慢"; }

std::string WhenSynced(const ClockStatus& status) {
  if (status.sinceSyncMs > kDayMs) return std::to_string(status.sinceSyncMs / kDayMs) + " 天前";
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", status.syncedAt.hour % 100, status.syncedAt.minute % 100);
  return text;
}

// The magnitude, in µs, at which the offset's figure next changes, moving
// away from zero (up) or towards it (down, when it falls below it): the
// rounding edges of the two decimals below kAccurateUs, kAccurateUs itself,
// then those of the one decimal. None below the first edge, going down.
std::optional<int64_t> NextEdge(int64_t magnitude, bool up) {
  auto edgeAt = [](int64_t index) {  // 5000, 15000, ..., 45000, 50000, 150000, 250000, ...
    return index < 5 ? 5000 + 10000 * index : index == 5 ? kAccurateUs : 150000 + 100000 * (index - 6);
  };
  if (up) {
    int64_t i = 0;
    if (magnitude >= kAccurateUs) i = 6 + (magnitude - 50000) / 100000;
    while (edgeAt(i) <= magnitude) ++i;
    return edgeAt(i);
  }
  if (magnitude < 5000) return std::nullopt;
  int64_t i = magnitude >= kAccurateUs ? 5 + (magnitude - 50000) / 100000 : (magnitude - 5000) / 10000;
  while (edgeAt(i + 1) <= magnitude) ++i;
  return edgeAt(i);
}

}  // namespace

std::optional<int64_t> MsUntilClockLineChanges(const ClockStatus& status) {
  if (status.refusedOffsetUs || !status.synced) return std::nullopt;
  // The age is named in days once it is more than one.
  const int64_t days = status.sinceSyncMs > kDayMs ? status.sinceSyncMs / kDayMs : 0;
  int64_t untilMs = (days == 0 ? kDayMs + 1 : (days + 1) * kDayMs) - status.sinceSyncMs;
  const double rate = std::fabs(status.ratePpm);
  if (rate > 0.0) {
    const int64_t magnitude = std::llabs(status.offsetUs);
    const bool up = status.offsetUs == 0 || ((status.offsetUs > 0) == (status.ratePpm > 0));
    const std::optional<int64_t> edge = NextEdge(magnitude, up);
    // Going down past the last edge: through zero and up to the first one on the other side.
    const int64_t distanceUs = up ? *edge - magnitude : edge ? magnitude - *edge + 1 : magnitude + 5000;
    const double ms = std::ceil(static_cast<double>(distanceUs) * 1000.0 / rate);
    untilMs = std::min<int64_t>(untilMs, ms < 9e15 ? static_cast<int64_t>(ms) : untilMs);
  }
  return untilMs;
}

std::string PcClockDifference(int64_t offsetUs) {
  return std::string(FastOrSlow(offsetUs)) + Seconds(offsetUs, 1) + "秒";
}

std::string ClockLineText(const ClockStatus& status) {
  if (status.refusedOffsetUs) {
    return "时钟：与标准时间相差过大（电脑时钟" + PcClockDifference(*status.refusedOffsetUs) + "），未自动校准";
  }
  if (!status.synced) return "时钟：未校准（无法连接时间服务器）";
  const std::string where = status.server + "，" + WhenSynced(status);
  if (std::llabs(status.offsetUs) < kAccurateUs) {
    return "时钟：准确（误差 " + Seconds(status.offsetUs, 2) + " 秒，" + where + "）";
  }
  return std::string("时钟：比标准时间") + FastOrSlow(status.offsetUs) + " " + Seconds(status.offsetUs, 1) +
         " 秒，已校准（" + where + "）";
}

std::string SyncLogLine(int64_t offsetUs, const std::string& server) {
  return "    时间校准：电脑时钟" + PcClockDifference(offsetUs) + "，服务器：" + server;
}

std::string NoAnswerLogLine(const std::vector<std::string>& servers) {
  std::string line = "    时间服务器无响应：";
  for (size_t i = 0; i < servers.size(); ++i) {
    if (i) line += ',';
    line += servers[i];
  }
  return line;
}

std::string TooFarLogLine(int64_t offsetUs) {
  return "    电脑时钟与标准时间相差过大，未自动校准：" + PcClockDifference(offsetUs);
}

std::string TooFarAdviceLogLine() { return "    请在Windows的“日期和时间”中改正电脑的日期和时间"; }

std::string PcClockSetLogLine(int64_t offsetUs) {
  return std::string("    已校准电脑时间：") + (offsetUs <= 0 ? "拨慢" : "拨快") + Seconds(offsetUs, 1) + "秒";
}

std::string PcClockNotSetLogLine() { return "    无法校准电脑时间（需要以管理员身份运行）"; }

}  // namespace qom
