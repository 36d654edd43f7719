// Which minute of the day a start or end time text names: the hour before
// the first ":" and the minute after it, read as numbers the way the rest of
// the program reads them, with double-byte characters never cut apart.
#include "tasks/time_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/gbk_literals.h"

namespace qom {
namespace {

TEST(TimeText, NamesTheMinuteOfItsHourAndMinuteParts) {
  const struct {
    std::string text;
    std::optional<int> minute;
  } cases[] = {
      {"8:05", 8 * 60 + 5},
      {"08:5", 8 * 60 + 5},
      {"0:0", 0},
      {"23:59", 23 * 60 + 59},
      {"7:30:15", 7 * 60 + 30},    // a third part is ignored
      {"7:30:", 7 * 60 + 30},
      {" 7 : 30", 7 * 60 + 30},    // leading blanks, then digits up to the first other character
      {"7x:30y", 7 * 60 + 30},
      {"：7:30", 30},               // a full-width colon is no separator, and stops the hour's digits
      {"７:３０", 7 * 60 + 30},     // full-width digits read as digits
      {"\x81:30", std::nullopt},   // a lead byte takes the ":" after it: no minute part
      {":30", 30},                 // no hour reads as hour 0
      {"8:", 8 * 60},              // no minute reads as minute 0
      {"8", std::nullopt},
      {"", std::nullopt},
      {"8：30", std::nullopt},      // only a full-width colon: no second part
      {"24:00", std::nullopt},
      {"8:60", std::nullopt},
      {"-1:30", std::nullopt},
      {"8:-1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<int> minute = TimeTextMinuteOfDay(c.text);
    EXPECT_EQ(minute, c.minute);
    for (int m : {0, 30, 8 * 60, 8 * 60 + 5, 7 * 60 + 30, 23 * 60 + 59}) {
      EXPECT_EQ(TimeTextMatches(c.text, m / 60, m % 60), minute == m) << m;
    }
  }
}

TEST(TimeText, MatchesTheClockReadingItsNumbersGiveEvenOutsideTheClock) {
  // The matcher compares the numbers as read; no clock shows these.
  EXPECT_TRUE(TimeTextMatches("24:00", 24, 0));
  EXPECT_TRUE(TimeTextMatches("8:-1", 8, -1));
  EXPECT_FALSE(TimeTextMatches("8", 8, 0));
}

}  // namespace
}  // namespace qom
