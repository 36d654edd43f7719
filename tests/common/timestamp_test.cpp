/*
 * Checks how a local time is turned into text, both through a clock and from a given time.
 * CurrentTimeStamp is run on a fake clock and yields bare digits, while FormatTimeStamp takes its
 * separators and format from the caller or falls back to defaults.
 */
#include "common/timestamp.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"

namespace qom {
namespace {

using fakes::FakeClock;

TEST(TimeStamp, FormatsEveryCase) {
  const LocalTime may{2018, 5, 9, 8, 5, 3};
  const FakeClock clock(may);
  EXPECT_EQ(CurrentTimeStamp(clock, TimeStampFormat::kTime), "080503");
  EXPECT_EQ(CurrentTimeStamp(clock, TimeStampFormat::kDate), "20180509");
  EXPECT_EQ(CurrentTimeStamp(clock, TimeStampFormat::kDateSpaceTime), "20180509 080503");
  EXPECT_EQ(CurrentTimeStamp(clock, TimeStampFormat::kDateTime), "20180509080503");
  // The stored numbers of the formats, and a number that names none.
  EXPECT_EQ(CurrentTimeStamp(clock, static_cast<TimeStampFormat>(3)), "20180509 080503");
  EXPECT_EQ(CurrentTimeStamp(clock, static_cast<TimeStampFormat>(4)), "20180509080503");
  // Numbers outside the known formats give an empty text, not a default format.
  EXPECT_EQ(CurrentTimeStamp(clock, static_cast<TimeStampFormat>(0)), "");
  EXPECT_EQ(CurrentTimeStamp(clock, static_cast<TimeStampFormat>(5)), "");
  EXPECT_EQ(CurrentTimeStamp(clock, static_cast<TimeStampFormat>(-1)), "");
}

TEST(TimeStamp, UsesTheSeparatorsAndDefaults) {
  const LocalTime may{2018, 5, 9, 8, 5, 3};
  EXPECT_EQ(FormatTimeStamp(may, "-", ":", TimeStampFormat::kDateSpaceTime), "2018-05-09 08:05:03");
  // Only the blank between date and time goes; the separators inside each part stay.
  EXPECT_EQ(FormatTimeStamp(may, "-", ":", TimeStampFormat::kDateTime), "2018-05-0908:05:03");
  EXPECT_EQ(FormatTimeStamp(may, "/", ".", TimeStampFormat::kDate), "2018/05/09");
  EXPECT_EQ(FormatTimeStamp(may), "08:05:03");  // the time with ":" by default
}

TEST(TimeStamp, CrossesTheYearAndKeepsTheYearsDigits) {
  EXPECT_EQ(FormatTimeStamp({2018, 12, 31, 23, 59, 59}, "", "", TimeStampFormat::kDateSpaceTime), "20181231 235959");
  EXPECT_EQ(FormatTimeStamp({2019, 1, 1, 0, 0, 0}, "", "", TimeStampFormat::kDateSpaceTime), "20190101 000000");
  // The year is not padded or cut to four digits: 987 gives "987" and 10000 gives "10000", while
  // the other fields keep two.
  EXPECT_EQ(FormatTimeStamp({987, 1, 2, 3, 4, 5}, "", "", TimeStampFormat::kDateTime), "98701020304" "05");
  EXPECT_EQ(FormatTimeStamp({10000, 10, 11, 12, 13, 14}, "", "", TimeStampFormat::kDate), "100001011");
}

}  // namespace
}  // namespace qom
