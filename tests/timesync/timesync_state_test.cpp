// What the time sync keeps in qomin.ini, section 校时, beside the boxes.
#include "timesync/timesync_state.h"

#include <gtest/gtest.h>

#include <string>

#include "common/gbk_literals.h"
#include "support/memory_file_system.h"

namespace qom {
namespace {

// Runs the state through an in-memory qomin.ini: saving must add its keys to the existing section
// without touching the server setting or other sections, and loading must return an equal state.
// Damaged text must cost only the entries it affects.
const std::string kPath = "C:\\qom\\QOMdata\\qomin.ini";

TEST(TimeSyncState, GoesBackAsItWasKeptAndLeavesTheOtherSectionsAlone) {
  fakes::MemoryFileSystem fs;
  fs.files[kPath] = "[选择框]\r\n选择框开机启动=真\r\n[校时]\r\n服务器=127.0.0.1:12300\r\n";
  // The rate is written in thousandths of a ppm, so 83.333 becomes 83333 and returns unchanged.
  const TimeSyncState state{{{1798459200000LL, -12300000}, {1798462800000LL, -12000000}}, 83.333, "127.0.0.1:12300"};
  ASSERT_TRUE(SaveTimeSyncState(fs, kPath, state));
  EXPECT_EQ(fs.files[kPath],
            "[选择框]\r\n选择框开机启动=真\r\n[校时]\r\n服务器=127.0.0.1:12300\r\n"
            "记录=1798459200000/-12300000,1798462800000/-12000000\r\n速率=83333\r\n上次服务器=127.0.0.1:12300\r\n");
  EXPECT_EQ(LoadTimeSyncState(fs, kPath), state);
  EXPECT_EQ(LoadTimeServers(fs, kPath), (std::vector<TimeServer>{{"127.0.0.1", 12300}}));
}

TEST(TimeSyncState, AMissingFileOrKeyGivesTheDefaultsAndBadValuesAreLeftOut) {
  fakes::MemoryFileSystem fs;
  EXPECT_EQ(LoadTimeSyncState(fs, kPath), TimeSyncState{});
  EXPECT_EQ(LoadTimeServers(fs, kPath).size(), 3u);
  fs.files[kPath] =
      "[校时]\r\n记录=5/6,x/1,7/,/8,9/-10,99999999999999999999/1,-/3,12\r\n速率=9000000\r\n上次服务器=a\r\n";
  const TimeSyncState state = LoadTimeSyncState(fs, kPath);
  // Only 5/6 and 9/-10 have two readable numbers; the entries with a missing half, a letter or an
  // overflowing time are skipped.
  EXPECT_EQ(state.points, (std::vector<OffsetPoint>{{5, 6}, {9, -10}}));
  // 9000000 thousandths would be 9000 ppm, so the limit of 500 applies.
  EXPECT_EQ(state.ratePpm, 500.0);  // bounded
  fs.files[kPath] = "[校时]\r\n速率=abc\r\n";
  EXPECT_EQ(LoadTimeSyncState(fs, kPath).ratePpm, 0.0);
}

}  // namespace
}  // namespace qom
