#include "common/timestamp.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

namespace qom {
namespace {

using fakes::FakeClock;

TEST(TimeStamp, FormatsEveryCase) {
  const LocalTime may{2018, 5, 9, 8, 5, 3};
  const FakeClock clock(may);
  EXPECT_EQ(CurrentTimeStamp(clock, 1), "080503");
  EXPECT_EQ(CurrentTimeStamp(clock, 2), "20180509");
  EXPECT_EQ(CurrentTimeStamp(clock, 3), "20180509 080503");
  EXPECT_EQ(CurrentTimeStamp(clock, 4), "20180509080503");
  EXPECT_EQ(CurrentTimeStamp(clock, 0), "");
  EXPECT_EQ(CurrentTimeStamp(clock, 5), "");
  EXPECT_EQ(CurrentTimeStamp(clock, -1), "");
}

TEST(TimeStamp, UsesTheSeparatorsAndDefaults) {
  const LocalTime may{2018, 5, 9, 8, 5, 3};
  EXPECT_EQ(FormatTimeStamp(may, "-", ":", 3), "2018-05-09 08:05:03");
  EXPECT_EQ(FormatTimeStamp(may, "-", ":", 4), "2018-05-0908:05:03");
  EXPECT_EQ(FormatTimeStamp(may, "/", ".", 2), "2018/05/09");
  EXPECT_EQ(FormatTimeStamp(may), "08:05:03");  // format 1 with ":" by default
}

TEST(TimeStamp, CrossesTheYearAndKeepsTheYearsDigits) {
  EXPECT_EQ(FormatTimeStamp({2018, 12, 31, 23, 59, 59}, "", "", 3), "20181231 235959");
  EXPECT_EQ(FormatTimeStamp({2019, 1, 1, 0, 0, 0}, "", "", 3), "20190101 000000");
  EXPECT_EQ(FormatTimeStamp({987, 1, 2, 3, 4, 5}, "", "", 4), "98701020304" "05");
  EXPECT_EQ(FormatTimeStamp({10000, 10, 11, 12, 13, 14}, "", "", 2), "100001011");
}

}  // namespace
}  // namespace qom
