#include "program/calendar_warning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "support/call_journal.h"
#include "support/fake_clock.h"
#include "support/fake_log.h"
#include "support/memory_file_system.h"

namespace qom {
namespace {

using namespace fakes;

const std::vector<CalendarEntry> kTo2026 = {{{2026, 10, 1}, {2026, 10, 7}, DayKind::DayOff, kOwnWeekday, "国庆节"}};

TEST(CalendarWarningTest, TheHomeLineNamesTheYearAndGoesWithAnEntryForIt) {
  EXPECT_EQ(CalendarWarningText(kTo2026, {2026, 12, 21}),
            "日历：没有2027年的节假日安排，节假日会照常播放，请在“日历”页导入");
  EXPECT_EQ(CalendarWarningText(kTo2026, {2027, 3, 1}), "日历：没有2027年的节假日安排，节假日会照常播放，请在“日历”页导入");
  EXPECT_EQ(CalendarWarningText(kTo2026, {2026, 11, 30}), "");
  std::vector<CalendarEntry> with2027 = kTo2026;
  with2027.push_back({{2027, 1, 1}, {2027, 1, 1}, DayKind::DayOff, kOwnWeekday, "元旦"});
  EXPECT_EQ(CalendarWarningText(with2027, {2026, 12, 21}), "");
}

// The first start of a day logs it; a later start the same day finds it in
// the day's log file, and the next day logs it again.
TEST(CalendarWarningTest, TheStartUpLogsItOnceADay) {
  const std::string folder = "C:\\qom\\QOMdata\\log";
  CallJournal calls;
  FakeLog log(calls);
  FakeClock clock(At(2026, 12, 21, 7, 30, 5));
  MemoryFileSystem disk;
  EXPECT_TRUE(LogCalendarWarningOncePerDay(kTo2026, log, clock, disk, folder));
  ASSERT_EQ(log.Lines(), (std::vector<std::string>{"20261221 073005    日历中没有2027年的节假日安排\r\n"}));
  disk.files[folder + "\\2026-12-21.txt"] = "20261221 073005    启动成功，等待初始化。。\r\n" + log.Lines()[0];
  clock.SetNow(At(2026, 12, 21, 13, 0, 0));
  EXPECT_FALSE(LogCalendarWarningOncePerDay(kTo2026, log, clock, disk, folder));
  EXPECT_EQ(log.Lines().size(), 1u);
  clock.SetNow(At(2026, 12, 22, 7, 30, 0));
  EXPECT_TRUE(LogCalendarWarningOncePerDay(kTo2026, log, clock, disk, folder));
  EXPECT_EQ(log.Lines().back(), "20261222 073000    日历中没有2027年的节假日安排\r\n");
  // Another year's line in the day's file is no reason to keep quiet.
  disk.files[folder + "\\2027-01-05.txt"] = "20270105 073000    日历中没有2027年的节假日安排x\r\n";
  clock.SetNow(At(2027, 1, 5, 8, 0, 0));
  EXPECT_TRUE(LogCalendarWarningOncePerDay(kTo2026, log, clock, disk, folder));
  // Nothing to say: nothing logged.
  clock.SetNow(At(2026, 11, 2, 8, 0, 0));
  EXPECT_FALSE(LogCalendarWarningOncePerDay(kTo2026, log, clock, disk, folder));
  EXPECT_EQ(log.Lines().size(), 3u);
}

}  // namespace
}  // namespace qom
