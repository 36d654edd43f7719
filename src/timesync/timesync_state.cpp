/*
 * Reads the server list and the sync state from the program's INI file and writes the state back.
 * The server list is only read here. Numbers are kept as decimal text and parsed strictly, and a
 * damaged entry is dropped without failing the load. Loaded points and rate pass through
 * ClockDrift, so the state holds what that class makes of them.
 */
#include "timesync/timesync_state.h"

#include <cstdlib>
#include <string_view>

#include "common/gbk_literals.h"
#include "common/ini.h"

namespace qom {
namespace {

const char kSection[] = "校时";
const char kServersKey[] = "服务器";
const char kPointsKey[] = "记录";      // "pcMs/offsetUs" per sync, comma-separated
const char kRateKey[] = "速率";        // parts per billion
const char kLastServerKey[] = "上次服务器";
// The sections the program keeps in the file, by which one saved as UTF-8
// without a mark is told.
const std::string_view kSections[] = {"选择框", "定时关机", kSection};

// Takes an optional minus and 1 to 18 digits; a plus, a blank or a lone minus gives none. The
// largest value, 999999999999999999, fits int64_t, so the loop needs no overflow check.
std::optional<int64_t> Decimal(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;  // 18 digits and a sign: no overflow
  bool negative = false;
  if (text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
  }
  // The first check lets 19 characters through for the sign; without one, 19 digits are refused
  // here.
  if (text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

}  // namespace

std::string OffsetPointsText(const std::vector<OffsetPoint>& points) {
  std::string text;
  for (const OffsetPoint& point : points) {
    if (!text.empty()) text += ',';
    text += std::to_string(point.pcMs) + "/" + std::to_string(point.offsetUs);
  }
  return text;
}

// The reverse of OffsetPointsText. "1000/250,x/5,2000/-30" gives the points 1000/250 and 2000/-30:
// an entry without a slash or with a bad number is skipped, the rest still count.
std::vector<OffsetPoint> ParseOffsetPoints(const std::string& text) {
  std::vector<OffsetPoint> points;
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    // For the last entry comma is npos, and substr then takes all that is left.
    const std::string_view entry = rest.substr(0, comma);
    const size_t slash = entry.find('/');
    if (slash != std::string_view::npos) {
      const std::optional<int64_t> pcMs = Decimal(entry.substr(0, slash));
      const std::optional<int64_t> offsetUs = Decimal(entry.substr(slash + 1));
      if (pcMs && offsetUs) points.push_back({*pcMs, *offsetUs});
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return points;
}

std::vector<TimeServer> LoadTimeServers(FileSystem& fs, const std::string& path) {
  const std::vector<std::string> values = IniReadAll(fs, path, {{kSection, kServersKey}}, nullptr, kSections);
  // values follows the order of the keys asked for, here and in LoadTimeSyncState.
  return ParseTimeServers(values[0]);
}

TimeSyncState LoadTimeSyncState(FileSystem& fs, const std::string& path) {
  const std::vector<std::string> values = IniReadAll(
      fs, path, {{kSection, kPointsKey}, {kSection, kRateKey}, {kSection, kLastServerKey}}, nullptr, kSections);
  TimeSyncState state;
  state.points = ClockDrift(ParseOffsetPoints(values[0]), 0.0).Points();
  // A missing or unreadable rate leaves the state's default.
  if (const std::optional<int64_t> ratePpb = Decimal(values[1])) {
    state.ratePpm = ClockDrift({}, static_cast<double>(*ratePpb) / 1000.0).RatePpm();
  }
  state.server = values[2];
  return state;
}

bool SaveTimeSyncState(FileSystem& fs, const std::string& path, const TimeSyncState& state) {
  // The cast cuts toward zero, so half a unit is added away from zero first: 12.3456 ppm becomes
  // 12346, -12.3456 becomes -12346. Decimal reads it back as parts per billion.
  const int64_t ratePpb = static_cast<int64_t>(state.ratePpm * 1000.0 + (state.ratePpm >= 0 ? 0.5 : -0.5));
  return IniWriteAll(fs, path,
                     {{kSection, kPointsKey, OffsetPointsText(state.points)},
                      {kSection, kRateKey, std::to_string(ratePpb)},
                      {kSection, kLastServerKey, state.server}},
                     kSections);
}

}  // namespace qom
