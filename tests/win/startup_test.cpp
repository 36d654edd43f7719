// Start-up and shutdown of the real program window, in this process, in a
// temporary run directory.
#include "app/app_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <vector>

#include "app/win_text_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "common/system_clock_win.h"
#include "tasks/calendar_coverage.h"
#include "tasks/official_calendar.h"
#include "tasks/task_file.h"
#include "support/fake_services.h"
#include "support/modal_script.h"
#include "support/window_test_support.h"

namespace qom {
namespace {

std::string ReadFileBytes(const std::string& path) {
  std::string bytes;
  FileSystemWin().ReadWholeFile(path, bytes);
  return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(FileSystemWin().ReplaceFileAtomically(path, bytes)) << path;
}

TaskRow Task(const char* id, const char* start, const char* end, const std::string& music) {
  TaskRow row;
  row.Cell(Column::TaskId) = id;
  row.Cell(Column::StartTime) = start;
  row.Cell(Column::EndTime) = end;
  row.Cell(Column::LoopCount) = "0";
  row.Cell(Column::MusicPath) = music;
  row.Cell(Column::Volume) = "100";
  return row;
}

// Log lines with the time stamps replaced by "T", so they compare exactly.
std::string LogWithoutTimes(const std::string& log) {
  return std::regex_replace(log, std::regex("[0-9]{8} [0-9]{6}"), "T");
}

// What the start-up says after its report when the official calendar that
// a first start writes has no day off in the year of the bells today.
std::string CalendarRunsOutLine() {
  const CivilDate today = DateOf(SystemClockWin().Now());
  const std::optional<int> year = YearWithoutDaysOff(OfficialCalendarFile(today).Entries(), today);
  return year ? "T    日历中没有" + std::to_string(*year) + "年的节假日安排\r\n" : "";
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::InitControls();
    run = NarrowToGbk(folder.Path());
    paths = DataPaths::For(run);
  }
  void TearDown() override { Close(); }

  void Open() {
    app = std::make_unique<App>(GetModuleHandleW(nullptr), clock, AppServices{services.player, services.volume, services.power},
                                run, run + "\\qom.exe");
    ASSERT_TRUE(app->Start(SW_SHOW));
    Pump();
  }
  void Close() {
    if (app && IsWindow(app->Window().Handle())) DestroyWindow(app->Window().Handle());
    Pump();
    app.reset();
  }
  void Pump() {
    test::PumpMessages([this](MSG& m) { return app && app->Window().PreTranslate(m); });
  }
  std::string Log() { return GetWindowTextGbk(app->Window().Control(ControlId::LogBox)); }
  HWND Control(ControlId id) { return app->Window().Control(id); }

  test::TempFolder folder;
  std::string run;
  DataPaths paths;
  SystemClockWin clock;
  fakes::FakeServices services;
  std::unique_ptr<App> app;
};

TEST_F(StartupTest, FirstStartInAnEmptyFolderMakesTheFoldersAndWritesNothing) {
  Open();
  EXPECT_TRUE(PathExists(paths.dataFolder));
  EXPECT_TRUE(PathExists(paths.soundLibrary));
  EXPECT_FALSE(PathExists(paths.taskFile));
  EXPECT_FALSE(PathExists(paths.flagFile));
  EXPECT_FALSE(PathExists(paths.checkBoxFile));
  EXPECT_EQ(LogWithoutTimes(Log()),
            "T    启动成功，等待初始化。。\r\n"
            "T    总任务数：0 启用任务数：0\r\n"
            "T    初始化通过，运行中。。。\r\n" + CalendarRunsOutLine());
  EXPECT_EQ(app->Window().CurrentTab(), 0);
  // Every time box holds its numbers and shows 0.
  for (const ControlId hours : {ControlId::StartHourBox, ControlId::EndHourBox, ControlId::PowerOffHourBox}) {
    EXPECT_EQ(SendMessageW(Control(hours), CB_GETCOUNT, 0, 0), 24) << static_cast<int>(hours);
    EXPECT_EQ(SendMessageW(Control(hours), CB_GETCURSEL, 0, 0), 0) << static_cast<int>(hours);
  }
  for (const ControlId minutes : {ControlId::StartMinuteBox, ControlId::EndMinuteBox, ControlId::PowerOffMinuteBox}) {
    EXPECT_EQ(SendMessageW(Control(minutes), CB_GETCOUNT, 0, 0), 60) << static_cast<int>(minutes);
    EXPECT_EQ(SendMessageW(Control(minutes), CB_GETCURSEL, 0, 0), 0) << static_cast<int>(minutes);
  }
  wchar_t item[8] = {};
  SendMessageW(Control(ControlId::StartMinuteBox), CB_GETLBTEXT, 59, reinterpret_cast<LPARAM>(item));
  EXPECT_STREQ(item, L"59");
}

TEST_F(StartupTest, SavedTasksComeBackWithFlagsBoxesAndTheReport) {
  ASSERT_TRUE(EnsureDirectory(paths.soundLibrary));
  const std::string ring = paths.soundLibrary + "\\20180101120000铃声.mp3";
  WriteFileBytes(ring, "ID3");
  const TaskRows rows = {Task("1", "8:0", "8:30", ring), Task("2", "9:0", "9:5", paths.soundLibrary + "\\gone.mp3"),
                         Task("3", "10:0", "10:1", ring)};
  WriteFileBytes(paths.taskFile, EncodeTaskFile(rows));
  WriteFileBytes(paths.flagFile, "[列表框单选]\r\n0=1\r\n1=1\r\n2=0\r\n");
  WriteFileBytes(paths.checkBoxFile, "[选择框]\r\n选择框1定时关机=真\r\n选择框开机启动=假\r\n");
  Open();

  EXPECT_EQ(LogWithoutTimes(Log()),
            "T    启动成功，等待初始化。。\r\n"
            "T    未找到播放日期文件，所有任务按每天播放：" + paths.taskDaysFile + "\r\n"
            "T    总任务数：3 启用任务数：2\r\n"
            "------任务ID：2  的音乐文件不存在\r\n"
            "T    初始化通过，运行中。。。\r\n" + CalendarRunsOutLine());
  TaskTable& table = app->Table();
  ASSERT_EQ(table.RowCount(), 3);
  EXPECT_EQ(table.EnabledFlag(0), 1);
  EXPECT_EQ(table.EnabledFlag(1), 1);
  EXPECT_EQ(table.EnabledFlag(2), 0);
  EXPECT_EQ(table.CellText(0, Column::MusicPath), ring);
  EXPECT_EQ(SendMessageW(Control(ControlId::PowerOffCheckBox), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(Control(ControlId::StartAtBootCheckBox), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // A file from before that box keeps it as designed: ticked.
  EXPECT_EQ(SendMessageW(Control(ControlId::UnmuteCheckBox), BM_GETCHECK, 0, 0), BST_CHECKED);

  // The list shows the model: texts and check boxes.
  HWND list = Control(ControlId::TaskList);
  ASSERT_EQ(ListView_GetItemCount(list), 3);
  wchar_t text[260] = {};
  ListView_GetItemText(list, 2, ColumnIndex(Column::StartTime), text, 260);
  EXPECT_STREQ(text, L"10:0");
  EXPECT_TRUE(ListView_GetCheckState(list, 0));
  EXPECT_FALSE(ListView_GetCheckState(list, 2));
}

// Thousands of tasks whose music is gone, many of them naming one file: the
// log shows a line for each in table order, exactly as for a few.
TEST_F(StartupTest, ManyMissingMusicFilesAreEachNamedInTheLog) {
  ASSERT_TRUE(EnsureDirectory(paths.soundLibrary));
  const std::string ring = paths.soundLibrary + "\\20180101120000铃声.mp3";
  WriteFileBytes(ring, "ID3");
  TaskRows rows;
  std::string expected = "T    启动成功，等待初始化。。\r\nT    总任务数：3000 启用任务数：0\r\n";
  for (int i = 1; i <= 3000; ++i) {
    const std::string id = std::to_string(i);
    const std::string music = i % 3 == 0 ? ring : i % 3 == 1 ? paths.soundLibrary + "\\gone.mp3"
                                                             : paths.soundLibrary + "\\" + id + ".mp3";
    rows.push_back(Task(id.c_str(), "8:0", "8:30", music));
    if (music != ring) expected += "------任务ID：" + id + "  的音乐文件不存在\r\n";
  }
  expected += "T    初始化通过，运行中。。。\r\n" + CalendarRunsOutLine();
  WriteFileBytes(paths.taskFile, EncodeTaskFile(rows));
  WriteFileBytes(paths.taskDaysFile, "");
  Open();

  EXPECT_EQ(LogWithoutTimes(Log()), expected);
  EXPECT_EQ(app->Table().RowCount(), 3000);
}

TEST_F(StartupTest, ClosingSavesAllThreeFiles) {
  Open();
  const int32_t row = app->Table().InsertRow();
  for (int column = ColumnIndex(Column::TaskId); column < kColumnCount; ++column) {
    app->Table().SetCellText(row, column, std::string("c") + std::to_string(column));
  }
  app->Table().SetEnabledFlag(row, 1);
  SendMessageW(Control(ControlId::StartAtBootCheckBox), BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageW(Control(ControlId::PowerOffCheckBox), BM_SETCHECK, BST_CHECKED, 0);
  // With the task enabled the close asks; the user means it.
  test::ModalScript script({test::PressButton(IDYES)});
  PostMessageW(Control(ControlId::TaskList), WM_KEYDOWN, VK_ESCAPE, 0);
  Pump();
  EXPECT_EQ(test::Describe(script.Finish()),
            std::vector<std::string>{"box: 注意： / 退出后将不再定时广播，确定退出吗？ / Yes No / exclamation"});
  EXPECT_FALSE(IsWindow(app->Window().Handle()));

  EXPECT_EQ(ReadFileBytes(paths.taskFile), EncodeTaskFile(*app->Table().SharedRows()));
  EXPECT_EQ(ReadFileBytes(paths.flagFile), "[列表框单选]\r\n0=1\r\n");
  EXPECT_EQ(ReadFileBytes(paths.checkBoxFile),
            "[选择框]\r\n选择框1定时关机=真\r\n选择框开机启动=假\r\n选择框睡眠唤醒=假\r\n选择框仅工作日=假\r\n选择框广播时取消静音=真\r\n选择框自动校准时间=真\r\n选择框同时校准电脑时间=假\r\n[定时关机]\r\n时=0\r\n分=0\r\n");
}

TEST_F(StartupTest, EndOfTheWindowsSessionSavesOnce) {
  Open();
  app->Table().InsertRow();
  app->Table().SetCellText(0, Column::TaskId, "1");
  SendMessageW(app->Window().Handle(), WM_QUERYENDSESSION, 0, 0);
  SendMessageW(app->Window().Handle(), WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(DecodeTaskFile(ReadFileBytes(paths.taskFile)).size(), 1u);
  EXPECT_TRUE(PathExists(paths.checkBoxFile));
  // Destroying the window afterwards does not save again.
  DeleteFileW(WidenGbk(paths.taskFile).c_str());
  Close();
  EXPECT_FALSE(PathExists(paths.taskFile));
}

TEST_F(StartupTest, AFailedSaveIsLoggedAndTheTableKept) {
  Open();
  app->Table().InsertRow();
  // A folder where the task file should be makes its replacement fail.
  ASSERT_TRUE(EnsureDirectory(paths.taskFile));
  SendMessageW(app->Window().Handle(), WM_ENDSESSION, TRUE, 0);
  Pump();
  EXPECT_NE(Log().find("    保存失败：" + paths.taskFile + "\r\n"), std::string::npos) << Log();
  EXPECT_EQ(app->Table().RowCount(), 1);
}

// A user froze the table with a read-only task file: the ticks of the run
// still reach the flag file when the window closes.
TEST_F(StartupTest, AReadOnlyTaskFileKeepsTheTableAndSavesTheTicks) {
  ASSERT_TRUE(EnsureDirectory(paths.dataFolder));
  WriteFileBytes(paths.taskFile, EncodeTaskFile({Task("1", "8:0", "8:1", ""), Task("2", "9:0", "9:1", "")}));
  WriteFileBytes(paths.flagFile, "[列表框单选]\r\n0=0\r\n1=0\r\n");
  const std::wstring taskFile = WidenGbk(paths.taskFile);
  ASSERT_TRUE(SetFileAttributesW(taskFile.c_str(), FILE_ATTRIBUTE_READONLY));
  Open();
  app->Table().SetEnabledFlag(1, 1);
  SendMessageW(app->Window().Handle(), WM_ENDSESSION, TRUE, 0);
  Pump();
  EXPECT_NE(Log().find("    保存失败：" + paths.taskFile + "\r\n"), std::string::npos) << Log();
  Close();
  SetFileAttributesW(taskFile.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFileBytes(paths.flagFile), "[列表框单选]\r\n0=0\r\n1=1\r\n");

  Open();
  EXPECT_EQ(app->Table().EnabledFlag(1), 1);
}

// Another program holds the flag file open without sharing while the
// program starts: the ticks are not known, so the file is not replaced
// in this run, even after it was let go.
TEST_F(StartupTest, AFlagFileHeldAtStartUpIsReportedAndKept) {
  ASSERT_TRUE(EnsureDirectory(paths.dataFolder));
  WriteFileBytes(paths.taskFile, EncodeTaskFile({Task("1", "8:0", "8:1", "")}));
  const std::string flags = "[列表框单选]\r\n0=1\r\n";
  WriteFileBytes(paths.flagFile, flags);
  HANDLE held = CreateFileW(WidenGbk(paths.flagFile).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Open();
  CloseHandle(held);
  EXPECT_NE(Log().find("    读取失败：" + paths.flagFile + "\r\n"), std::string::npos) << Log();
  EXPECT_EQ(app->Table().EnabledFlag(0), 0);
  SendMessageW(app->Window().Handle(), WM_ENDSESSION, TRUE, 0);
  Pump();
  EXPECT_NE(Log().find("    保存失败：" + paths.flagFile + "\r\n"), std::string::npos) << Log();
  Close();
  EXPECT_EQ(ReadFileBytes(paths.flagFile), flags);
  EXPECT_TRUE(PathExists(paths.checkBoxFile));  // the other files are saved as ever
}

TEST_F(StartupTest, ADamagedTaskFileIsCopiedAsideBeforeItIsReplaced) {
  ASSERT_TRUE(EnsureDirectory(paths.dataFolder));
  const std::string whole = EncodeTaskFile({Task("1", "8:0", "8:1", ""), Task("2", "9:0", "9:1", "")});
  const std::string cut = whole.substr(0, whole.size() - 30);
  WriteFileBytes(paths.taskFile, cut);
  Open();
  std::vector<std::string> backups;
  ListFileNames(paths.dataFolder, "*.*", [&](const std::string& name) {
    if (name.rfind("qomin2.ebb.损坏-", 0) == 0) backups.push_back(name);
    return true;
  });
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_TRUE(std::regex_match(backups[0], std::regex("qomin2\\.ebb\\.损坏-[0-9]{14}")));
  const std::string backup = paths.dataFolder + "\\" + backups[0];
  EXPECT_EQ(ReadFileBytes(backup), cut);
  EXPECT_NE(LogWithoutTimes(Log()).find("T    任务文件已损坏，原文件已备份为：" + backup + "\r\n"), std::string::npos)
      << Log();
  EXPECT_EQ(app->Table().RowCount(), 2);  // what loads, loads
  Close();
  EXPECT_EQ(ReadFileBytes(backup), cut);
  EXPECT_TRUE(IsWholeTaskFile(ReadFileBytes(paths.taskFile)));
}

// Notepad saved the flag file as UTF-16: the ticks come back, and the close
// writes them into the file in UTF-16 again.
TEST_F(StartupTest, AFlagFileSavedAsUtf16IsReadAndWrittenSo) {
  ASSERT_TRUE(EnsureDirectory(paths.dataFolder));
  WriteFileBytes(paths.taskFile, EncodeTaskFile({Task("1", "8:0", "8:1", ""), Task("2", "9:0", "9:1", "")}));
  const std::wstring text = L"[\u5217\u8868\u6846\u5355\u9009]\r\n0=1\r\n1=0\r\n";  // [列表框单选]
  std::string bytes = "\xFF\xFE";
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  WriteFileBytes(paths.flagFile, bytes);
  Open();
  EXPECT_EQ(app->Table().EnabledFlag(0), 1);
  EXPECT_EQ(app->Table().EnabledFlag(1), 0);
  app->Table().SetEnabledFlag(1, 1);
  Close();
  const std::wstring after = L"[\u5217\u8868\u6846\u5355\u9009]\r\n0=1\r\n1=1\r\n";
  std::string expected = "\xFF\xFE";
  expected.append(reinterpret_cast<const char*>(after.data()), after.size() * 2);
  EXPECT_EQ(ReadFileBytes(paths.flagFile), expected);
}

// A save cut short by a kill, found on the real disk at the next start: the
// record there, the save is completed before the table is read; no record,
// its new files are discarded. Leftover temporary files go silently.
TEST_F(StartupTest, AnInterruptedSaveIsCompletedOrDiscardedBeforeTheTableIsRead) {
  const TaskRows before = {Task("1", "8:0", "8:1", ""), Task("2", "9:0", "9:1", ""), Task("3", "10:0", "10:1", "")};
  const TaskRows after = {Task("2", "9:0", "9:1", ""), Task("3", "10:0", "10:1", "")};
  for (const bool recorded : {true, false}) {
    SCOPED_TRACE(recorded ? "record" : "no record");
    Close();
    ASSERT_TRUE(EnsureDirectory(paths.dataFolder));
    // The old table: task 2 ticked and on weekends only.
    WriteFileBytes(paths.taskFile, EncodeTaskFile(before));
    WriteFileBytes(paths.flagFile, "[列表框单选]\r\n0=0\r\n1=1\r\n2=0\r\n");
    WriteFileBytes(paths.taskDaysFile, "[播放日期]\r\n1=六日\r\n");
    // Task 1 deleted; killed after the task file's move.
    if (recorded) WriteFileBytes(paths.taskFile, EncodeTaskFile(after));
    WriteFileBytes(paths.flagFile + ".new", "[列表框单选]\r\n0=1\r\n1=0\r\n");
    WriteFileBytes(paths.taskDaysFile + ".new", "[播放日期]\r\n0=六日\r\n1=一二三四五六日\r\n");
    if (recorded) WriteFileBytes(paths.saveRecordFile, "[保存]\r\n1=qomin2.ebb\r\n2=qomin3.ini\r\n3=qomin4.ini\r\n");
    WriteFileBytes(paths.calendarFile + ".saving", "cut short");
    Open();

    const std::string line = recorded ? "T    上次保存被中断，已按保存记录完成：" + paths.taskFile + "、" + paths.flagFile +
                                            "、" + paths.taskDaysFile + "\r\n"
                                      : "T    上次保存被中断，已丢弃未完成的文件：" + paths.flagFile + ".new、" +
                                            paths.taskDaysFile + ".new\r\n";
    const std::string log = LogWithoutTimes(Log());
    EXPECT_EQ(log.substr(0, log.find("T    总任务数")), "T    启动成功，等待初始化。。\r\n" + line);
    TaskTable& table = app->Table();
    ASSERT_EQ(table.RowCount(), recorded ? 2 : 3);
    // Task 2 is ticked and plays on weekends, in either table.
    const int32_t two = recorded ? 0 : 1;
    EXPECT_EQ(table.CellText(two, Column::TaskId), "2");
    EXPECT_EQ(table.EnabledFlag(two), 1);
    EXPECT_EQ(table.Days(two).weekdays, 0x60);
    EXPECT_EQ(table.EnabledFlag(two + 1), 0);
    EXPECT_EQ(table.Days(two + 1).weekdays, kAllWeekdays);
    for (const std::string& gone : {paths.saveRecordFile, paths.flagFile + ".new", paths.taskDaysFile + ".new",
                                    paths.calendarFile + ".saving"}) {
      EXPECT_FALSE(PathExists(gone)) << gone;
    }
  }
}

// A close saves the three files together: afterwards only they are there,
// no new file and no record.
TEST_F(StartupTest, AClosingSaveLeavesNoNewFileAndNoRecord) {
  Open();
  app->Table().InsertRow();
  app->Table().SetCellText(0, Column::TaskId, "1");
  app->Table().SetEnabledFlag(0, 1);
  SendMessageW(app->Window().Handle(), WM_ENDSESSION, TRUE, 0);
  std::vector<std::string> names;
  ListFileNames(paths.dataFolder, "*", [&](const std::string& name) {
    names.push_back(name);
    return true;
  });
  for (const char* file : {"qomin2.ebb", "qomin3.ini", "qomin4.ini"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), file), names.end()) << file;
  }
  for (const std::string& name : names) {
    EXPECT_NE(name, "qomsave.ini");
    EXPECT_EQ(name.find(".new"), std::string::npos) << name;
    EXPECT_EQ(name.find(".saving"), std::string::npos) << name;
  }
  EXPECT_EQ(ReadFileBytes(paths.flagFile), "[列表框单选]\r\n0=1\r\n");
}

}  // namespace
}  // namespace qom
