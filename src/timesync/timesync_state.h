// What the time sync keeps in QOMdata\qomin.ini, section "校时": the user's
// server list ("服务器") and, so that a restart does not start from nothing,
// the last good syncs, the rate fitted from them and the last server.
// Every number is decimal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "timesync/clock_drift.h"
#include "timesync/server_list.h"

namespace qom {

struct TimeSyncState {
  std::vector<OffsetPoint> points;  // oldest first; the last is the last good sync
  double ratePpm = 0.0;
  std::string server;               // of the last good sync
  friend bool operator==(const TimeSyncState&, const TimeSyncState&) = default;
};

// The servers of "服务器", the default list when the key is missing or empty.
std::vector<TimeServer> LoadTimeServers(FileSystem& fs, const std::string& path);

// A value that is not what Save writes is left out: a point that does not
// read as two decimal numbers, a rate that is no number.
TimeSyncState LoadTimeSyncState(FileSystem& fs, const std::string& path);
bool SaveTimeSyncState(FileSystem& fs, const std::string& path, const TimeSyncState& state);

// The texts of the keys, for tests and the file's readers.
std::string OffsetPointsText(const std::vector<OffsetPoint>& points);
std::vector<OffsetPoint> ParseOffsetPoints(const std::string& text);

}  // namespace qom
