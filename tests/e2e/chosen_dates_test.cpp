// An exam's bell: a task of chosen dates rings on today's date although its
// weekdays leave today out, while a task of chosen dates that are not today
// and a normal task whose weekdays leave today out are skipped with the
// usual line. The task files are as a user left them on closing. On a
// 停铃日 (an exam day in the calendar) the normal timetable is silent while
// the exam's own bell rings.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio_fixtures_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "support/data_files.h"
#include "support/editor_steps.h"
#include "support/host.h"
#include "support/qom_user.h"
#include "support/wall_clock.h"

namespace qom::e2e {
namespace {

constexpr int kLeadSeconds = 25;
constexpr LocalTime kDay = 86400 * kSecond;

SYSTEMTIME DateOf(LocalTime moment) {
  FILETIME time{static_cast<DWORD>(moment), static_cast<DWORD>(moment >> 32)};
  SYSTEMTIME date{};
  FileTimeToSystemTime(&time, &date);
  return date;
}

std::string DateText(LocalTime moment) {
  const SYSTEMTIME d = DateOf(moment);
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", d.wYear, d.wMonth, d.wDay);
  return text;
}

// The copy's QOMdata, which may already hold its settings file.
bool DataFolderMade(const std::string& data) {
  return CreateDirectoryW(WidenGbk(data).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// The day character of the moment's weekday.
std::string WeekdayOf(LocalTime moment) {
  static const char* const kDays[] = {"一", "二", "三", "四", "五", "六", "日"};
  return kDays[(DateOf(moment).wDayOfWeek + 6) % 7];
}

// The day characters of every weekday but the moment's, Monday first.
std::string WeekdaysWithout(LocalTime moment) {
  static const char* const kDays[] = {"一", "二", "三", "四", "五", "六", "日"};
  const int today = (DateOf(moment).wDayOfWeek + 6) % 7;  // 0 Monday
  std::string text;
  for (int d = 0; d < 7; ++d) {
    if (d != today) text += kDays[d];
  }
  return text;
}

TEST(ChosenDates, AnExamDateTaskRingsOnItsDateAndTheOthersAsTheirDaysSay) {
  test::InstalledCopy folder;
  ASSERT_TRUE(folder.Copied());
  const PlannedMinute start = MinuteAtLeast(kLeadSeconds);
  const PlannedMinute end = MinuteAfter(start);
  const std::string notToday = WeekdaysWithout(start.start);
  const std::string data = NarrowToGbk(folder.Folder()) + "\\QOMdata";
  const std::vector<TaskCells> tasks = {
      {"", "1", TimeText(start), TimeText(end), "1", Music("下课铃.mp3"), "100"},
      {"", "2", TimeText(start), TimeText(end), "1", Music("下课铃.mp3"), "100"},
      {"", "3", TimeText(start), TimeText(end), "1", Music("上课铃.mp3"), "100"},
  };
  const std::string days = "[播放日期]\r\n0=" + notToday + "\r\n2=" + notToday + "\r\n[指定日期]\r\n1=" +
                           DateText(start.start + kDay) + "\r\n2=" + DateText(start.start - kDay) + "," +
                           DateText(start.start) + "\r\n";
  ASSERT_TRUE(DataFolderMade(data));
  ASSERT_TRUE(test::WriteWholeFile(data + "\\qomin2.ebb", TaskFileBytes(tasks)));
  ASSERT_TRUE(test::WriteWholeFile(data + "\\qomin3.ini", IniFileBytes("列表框单选", {{"0", "1"}, {"1", "1"}, {"2", "1"}})));
  ASSERT_TRUE(test::WriteWholeFile(data + "\\qomin4.ini", BytesOf(days)));

  QomUser user(folder);
  ASSERT_TRUE(user.Start());
  const std::vector<ListRow> rows = user.Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].days, notToday);
  EXPECT_EQ(rows[1].days, "指定：" + DateText(start.start + kDay).substr(5));
  EXPECT_EQ(rows[2].days, "指定：" + DateText(start.start - kDay).substr(5) + "、" + DateText(start.start).substr(5));

  ASSERT_LT(LocalNow() + 2 * kSecond, start.start) << "the steps took longer than planned";
  WaitUntil(start.start);
  EXPECT_TRUE(user.WaitForLogInMinute(LogStamp(start.start), "    任务开始播放，任务ID：3", 5000)) << user.Log();
  EXPECT_TRUE(WaitForMusic(5000)) << "the exam's bell is not heard";
  const std::string log = user.Log();
  EXPECT_NE(log.find("    今日不播放，自动跳过，任务ID：1\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("    今日不播放，自动跳过，任务ID：2\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("任务开始播放，任务ID：1\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("任务开始播放，任务ID：2\r\n"), std::string::npos) << log;

  EXPECT_TRUE(user.CloseWithEscAnsweringYes());
}

// Today is a 停铃日 in the calendar the program reads (GBK, as it writes
// it): the normal task of today's weekday that keeps days off silent is
// skipped and not heard, while the task of chosen dates rings. The two bells
// are told apart by their pitch (下课铃 660 Hz, 上课铃 440 Hz).
TEST(ChosenDates, OnADayWithoutBellsOnlyTheExamDateTaskRings) {
  test::InstalledCopy folder;
  ASSERT_TRUE(folder.Copied());
  const PlannedMinute start = MinuteAtLeast(kLeadSeconds);
  const PlannedMinute end = MinuteAfter(start);
  const std::string data = NarrowToGbk(folder.Folder()) + "\\QOMdata";
  const std::vector<TaskCells> tasks = {
      {"", "1", TimeText(start), TimeText(end), "1", Music("下课铃.mp3"), "100"},
      {"", "2", TimeText(start), TimeText(end), "1", Music("上课铃.mp3"), "100"},
  };
  const std::string days = "[播放日期]\r\n0=" + WeekdayOf(start.start) + "\r\n1=" + WeekdaysWithout(start.start) +
                           "\r\n[节假日不播放]\r\n0=真\r\n1=真\r\n[指定日期]\r\n1=" + DateText(start.start) + "\r\n";
  const std::string calendar = "[休息日]\r\n[上班日]\r\n[停铃日]\r\n" + DateText(start.start) + "=期末考试\r\n";
  ASSERT_TRUE(DataFolderMade(data));
  ASSERT_TRUE(test::WriteWholeFile(data + "\\qomin2.ebb", TaskFileBytes(tasks)));
  ASSERT_TRUE(test::WriteWholeFile(data + "\\qomin3.ini", IniFileBytes("列表框单选", {{"0", "1"}, {"1", "1"}})));
  ASSERT_TRUE(test::WriteWholeFile(data + "\\qomin4.ini", BytesOf(days)));
  ASSERT_TRUE(test::WriteWholeFile(data + "\\qomcal.ini", BytesOf(calendar)));

  QomUser user(folder);
  ASSERT_TRUE(user.Start());
  const std::vector<ListRow> rows = user.Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].days, "指定：" + DateText(start.start).substr(5));

  ASSERT_LT(LocalNow() + 2 * kSecond, start.start) << "the steps took longer than planned";
  WaitUntil(start.start);
  EXPECT_TRUE(user.WaitForLogInMinute(LogStamp(start.start), "    任务开始播放，任务ID：2", 5000)) << user.Log();
  EXPECT_TRUE(WaitForMusic(5000)) << "the exam's bell is not heard";
  EXPECT_TRUE(WaitForSilence(10000)) << "the exam's bell does not end";
  const std::vector<SinkSound> sounds = SinkSounds(12);
  ASSERT_FALSE(sounds.empty()) << "nothing was heard";
  for (const SinkSound& sound : sounds) {
    EXPECT_NEAR(sound.firstPitch, 440, 10) << "a sound from " << sound.begin << " s is not the exam's bell";
  }
  const std::string log = user.Log();
  EXPECT_NE(log.find("    今日不播放，自动跳过，任务ID：1\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("任务开始播放，任务ID：1\r\n"), std::string::npos) << log;

  EXPECT_TRUE(user.CloseWithEscAnsweringYes());
}

}  // namespace
}  // namespace qom::e2e
