// The timed power-off check: what it reads, in which order, and when it asks
// for the shutdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "schedule/minute_check.h"
#include "schedule/power_off_setting.h"
#include "support/fake_power_control.h"
#include "support/fake_power_off_setting.h"

namespace qom {
namespace {

using namespace fakes;

// The two texts are the selections in the setting, while hour and minute are the time being
// checked. The expected list holds every journalled call in order.
struct PowerOffCase {
  const char* name;
  bool enabled;
  std::string hourText;
  std::string minuteText;
  int hour;
  int minute;
  std::vector<std::string> expected;
};

// The hour is read before the minute and the shutdown comes last. These lists must stay above
// kCases, which copies them while the file's globals are initialised from top to bottom.
const std::vector<std::string> kReadAll = {"Enabled()", "HourText()", "MinuteText()"};
const std::vector<std::string> kShutDown = {"Enabled()", "HourText()", "MinuteText()",
                                            ShutDownCall()};

// A text that is empty or no number counts as 0, so an enabled setting without selections matches
// 00:00 and no other minute. " 07" and the full-width ３０ read as 7 and 30.
const PowerOffCase kCases[] = {
    {"ClearBoxReadsNeitherSelection", false, "7", "30", 7, 30, {"Enabled()"}},
    {"OtherHourLeavesTheMinuteUnread", true, "7", "30", 8, 30, {"Enabled()", "HourText()"}},
    {"OtherMinute", true, "7", "30", 7, 31, kReadAll},
    {"MatchingMinuteShutsDown", true, "7", "30", 7, 30, kShutDown},
    {"NoSelectionMeansMidnight", true, "", "", 0, 0, kShutDown},
    {"NoSelectionIsNotAnyOtherMinute", true, "", "", 0, 1, kReadAll},
    {"TextsThatAreNoNumbersCountAsZero", true, "abc", "x", 0, 0, kShutDown},
    {"LeadingZerosBlanksAndFullWidthDigits", true, " 07", "３０", 7, 30, kShutDown},
};

class PowerOffCheckTest : public ::testing::TestWithParam<PowerOffCase> {};

TEST_P(PowerOffCheckTest, ReadsInOrderAndShutsDownOnlyOnAMatch) {
  const PowerOffCase& c = GetParam();
  // Both fakes write to this one journal, which is what makes the order between the readings and
  // the shutdown visible.
  CallJournal calls;
  FakePowerOffSetting setting(calls);
  setting.Set(c.enabled, c.hourText, c.minuteText);
  FakePowerControl power(calls);

  CheckTimedPowerOff(setting, power, c.hour, c.minute);

  // Comparing the whole list also catches a reading too many, such as the minute being read
  // although the hour differs.
  EXPECT_EQ(calls.Entries(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PowerOffCheckTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The scheduler reads the copy that the UI thread keeps; a fresh copy must
// not shut the computer down at midnight before the UI has filled it in.
TEST(PowerOffSettingCopy, StartsOffAndFollowsTheLatestUiChange) {
  CallJournal calls;
  FakePowerControl power(calls);
  PowerOffSettingCopy setting;

  // Midnight is the telling time for a fresh copy: if it started enabled with empty texts, both
  // would count as 0 and match.
  CheckTimedPowerOff(setting, power, 0, 0);
  EXPECT_TRUE(calls.Entries().empty());

  setting.Set(true, "7", "30");
  // Replaces the earlier selection, so 7:30 must no longer match and 7:45 must.
  setting.Set(true, "7", "45");
  CheckTimedPowerOff(setting, power, 7, 30);
  EXPECT_TRUE(calls.Entries().empty());
  CheckTimedPowerOff(setting, power, 7, 45);
  EXPECT_EQ(calls.Entries(), std::vector<std::string>{ShutDownCall()});

  // Neither the old time after a change nor the new time with the box clear may add a second
  // shutdown to the journal.
  setting.Set(true, "8", "45");
  CheckTimedPowerOff(setting, power, 7, 45);
  setting.Set(false, "8", "45");
  CheckTimedPowerOff(setting, power, 8, 45);
  EXPECT_EQ(calls.Entries().size(), 1u);
}

}  // namespace
}  // namespace qom
