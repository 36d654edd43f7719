#include "program/task_table_transfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "fakes/command_world.h"
#include "support/memory_file_system.h"

namespace qom {
namespace {

using namespace fakes;

const std::string kCsv = "D:\\课表\\任务表.csv";
const std::string kHeader = "启用,编号,开始时间,结束时间,循环次数,音乐文件,音量,星期,节假日不播放,有效日期,指定日期\r\n";

class FakeSaveDialog : public SaveFileDialog {
 public:
  std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string&, const std::string& pattern,
                                            const std::string& name) override {
    shown = title + " " + pattern + " " + name;
    return answer;
  }
  std::optional<std::string> answer;
  std::string shown;
};

struct TransferWorld : CommandWorld {
  TransferWorld() {
    files.AddFolder("D:\\课表");  // where the dialogs' file lies
    AddRow({"1", "7:50", "7:55", "1", "C:\\qom\\QOMdata\\sound\\20180101080000预备铃.mp3", "100"});
    AddRow({"4", "8:0", "8:45", "0", "C:\\qom\\QOMdata\\sound\\20180101080000上课铃.mp3", "80"});
    SetFlag(0, 1);
    SetDays(1, TaskDays{0x1F, true, Season{9, 1, 6, 30}});
  }
  // The file chosen in the Open dialog, with these rows under the header.
  void ChooseCsv(const std::string& rows) {
    disk.files[kCsv] = kHeader + rows;
    dialog.choice = kCsv;
  }
  // The rows' zones as the table held them before the test.
  void SetZones(const TaskZonesList& zones) {
    SettingUp settingUp(*this);
    TaskRows rows = *table.SharedRows();
    for (size_t r = 0; r < rows.size() && r < zones.size(); ++r) rows[r].zones = zones[r];
    table.ReplaceAll(std::move(rows));
  }
  std::vector<std::string> Ids() const {
    std::vector<std::string> ids;
    for (int32_t r = 0; r < table.RowCount(); ++r) ids.push_back(table.CellText(r, Column::TaskId));
    return ids;
  }

  // The one disk of the commands, by the name the export's cases use.
  MemoryFileSystem& disk = files;
  FakeSaveDialog saveDialog;
  TaskTableTransfer transfer{table, dialog, saveDialog, prompts, files, runDirectory, log, clock};
};

TEST(TaskTableExport, WritesTheTableWhereTheUserSaysAndSaysWhere) {
  TransferWorld world;
  world.saveDialog.answer = "D:\\任务表.csv";
  world.transfer.ExportTable();
  EXPECT_EQ(world.saveDialog.shown, "导出任务表 *.csv 任务表.csv");
  EXPECT_EQ(world.disk.files.at("D:\\任务表.csv"), WriteTaskCsv(*world.table.SharedRows()));
  ASSERT_EQ(world.prompts.boxes.size(), 1u);
  EXPECT_EQ(world.prompts.boxes[0].text, "任务表已导出：D:\\任务表.csv");

  TransferWorld failing;
  failing.saveDialog.answer = "D:\\任务表.csv";
  failing.disk.failReplace = true;
  failing.transfer.ExportTable();
  ASSERT_EQ(failing.prompts.boxes.size(), 1u);
  EXPECT_EQ(failing.prompts.boxes[0].text, "导出失败：D:\\任务表.csv");
  EXPECT_EQ(failing.prompts.boxes[0].kind, MessageBoxKind::Error);

  TransferWorld cancelled;
  cancelled.transfer.ExportTable();
  EXPECT_TRUE(cancelled.disk.files.empty());
  EXPECT_TRUE(cancelled.prompts.boxes.empty());
}

// A wrong row stops the import before the question: one box names every
// wrong field, and the table, the disk and the library stay as they were.
TEST(TaskTableImport, AFileWithWrongRowsImportsNothing) {
  TransferWorld world;
  const TaskRows before = *world.table.SharedRows();
  world.ChooseCsv("是,1,8:00,8:45,0,a.mp3,100,12345,是,,\r\n是,2,8：6,8:45,0,a.mp3,100,12345,是,,\r\n"
                  "是,3,9:00,9:45,0,a.mp3,100,12345,是,13-01~02-01,2027-02-30\r\n");
  world.transfer.ImportTable();
  ASSERT_EQ(world.prompts.boxes.size(), 1u);
  EXPECT_EQ(world.prompts.boxes[0].text,
            "第3行：开始时间“8：6”无效\r\n第4行：有效日期“13-01~02-01”无效\r\n第4行：指定日期“2027-02-30”无效"
            "\r\n\r\n没有导入任何任务");
  EXPECT_EQ(world.prompts.boxes[0].kind, MessageBoxKind::Error);
  EXPECT_EQ(world.table.RowCount(), static_cast<int32_t>(before.size()));
  EXPECT_EQ(world.Ids(), (std::vector<std::string>{"1", "4"}));
  EXPECT_EQ(world.saves, 0);
  EXPECT_TRUE(world.files.copies.empty());
  EXPECT_TRUE(world.log.Lines().empty());
}

TEST(TaskTableImport, ManyWrongFieldsAreCutShortWithTheirCount) {
  std::vector<std::string> errors;
  for (int i = 0; i < 23; ++i) errors.push_back("e" + std::to_string(i));
  const std::string text = ImportErrorsText(errors);
  EXPECT_NE(text.find("e19\r\n……还有3处错误\r\n\r\n没有导入任何任务"), std::string::npos) << text;
  EXPECT_EQ(text.find("e20"), std::string::npos);
}

// Yes replaces: the file's IDs stay, one taken already or none gets the
// table's next; No adds after the table with the table's next IDs; Cancel
// changes nothing. Either way the table changes once and is saved once.
TEST(TaskTableImport, ReplacesOrAddsAsTheUserAnswers) {
  const std::string rows =
      "是,7,8:00,8:45,0,,100,12345,是,,\r\n"
      "否,7,9:00,9:45,0,,100,12345,否,,2027-06-07\r\n"
      "是,,10:00,10:45,0,,100,67,否,,\r\n";
  const struct {
    MessageBoxAnswer answer;
    std::vector<std::string> ids;
  } cases[] = {
      {MessageBoxAnswer::Yes, {"7", "8", "9"}},
      {MessageBoxAnswer::No, {"1", "4", "5", "6", "7"}},
      {MessageBoxAnswer::Cancel, {"1", "4"}},
  };
  for (const auto& c : cases) {
    TransferWorld world;
    world.ChooseCsv(rows);
    world.prompts.answer = c.answer;
    world.transfer.ImportTable();
    ASSERT_EQ(world.prompts.boxes.size(), 1u);
    EXPECT_EQ(world.prompts.boxes[0].text, "导入3个任务：\r\n“是”：替换现有任务\r\n“否”：追加到现有任务");
    EXPECT_EQ(world.prompts.boxes[0].kind, MessageBoxKind::YesNoCancelQuestion);
    EXPECT_EQ(world.Ids(), c.ids);
    if (c.answer == MessageBoxAnswer::Cancel) {
      EXPECT_EQ(world.saves, 0);
      continue;
    }
    EXPECT_EQ(world.saves, 1);
    const int32_t first = c.answer == MessageBoxAnswer::Yes ? 0 : 2;
    EXPECT_EQ(world.table.EnabledFlag(first), 1);
    EXPECT_EQ(world.table.EnabledFlag(first + 1), 0);
    EXPECT_EQ(world.table.CellText(first + 1, Column::StartTime), "9:00");
    EXPECT_EQ(world.table.Days(first + 1).dates, std::vector<int32_t>{DayNumber({2027, 6, 7})});
    EXPECT_EQ(world.table.Days(first + 2), (TaskDays{0x60, false, std::nullopt}));
    EXPECT_EQ(world.log.Lines(), std::vector<std::string>{"20180509 153000    导入任务表，任务数：3\r\n"});
  }
}

// A music file the row names where it is not: beside the CSV file it is
// copied into the library once however many rows name it; in the library
// it is taken under its own name or as an import of that name; nowhere,
// the row keeps its path and the log says so, as at start-up.
TEST(TaskTableImport, MusicThatMovedWithTheFileIsFoundAndImported) {
  TransferWorld world;
  world.files.AddFolder("D:\\课表");
  world.files.AddFile("D:\\课表\\上课铃.mp3", "bell");
  world.files.AddFile("E:\\现有.mp3", "here");
  world.files.AddFile("C:\\qom\\QOMdata\\sound\\20170101120000下课铃.mp3", "old");
  world.files.AddFile("C:\\qom\\QOMdata\\sound\\放学.mp3", "plain");
  world.ChooseCsv(
      "是,1,8:00,8:45,0,F:\\旧电脑\\上课铃.mp3,100,12345,是,,\r\n"
      "是,2,9:00,9:45,0,F:\\旧电脑\\上课铃.mp3,100,12345,是,,\r\n"
      "是,3,9:45,9:50,0,F:\\旧电脑\\下课铃.mp3,100,12345,是,,\r\n"
      "是,4,17:00,17:05,0,F:\\旧电脑\\放学.mp3,100,12345,是,,\r\n"
      "是,5,18:00,18:05,0,E:\\现有.mp3,100,12345,是,,\r\n"
      "是,6,19:00,19:05,0,F:\\旧电脑\\不见了.mp3,100,12345,是,,\r\n"
      "是,7,20:00,20:05,0,,100,12345,是,,\r\n"
      "是,8,21:00,21:05,0,上课铃.mp3,100,12345,是,,\r\n");
  world.prompts.answer = MessageBoxAnswer::Yes;
  world.transfer.ImportTable();
  const std::string copy = "C:\\qom\\QOMdata\\sound\\20180509153000上课铃.mp3";
  EXPECT_EQ(world.files.copies, std::vector<std::string>{copy});
  EXPECT_EQ(world.files.Content(copy), "bell");
  const std::vector<std::string> music = {copy,
                                          copy,
                                          "C:\\qom\\QOMdata\\sound\\20170101120000下课铃.mp3",
                                          "C:\\qom\\QOMdata\\sound\\放学.mp3",
                                          "E:\\现有.mp3",
                                          "F:\\旧电脑\\不见了.mp3",
                                          "",
                                          copy};
  ASSERT_EQ(world.table.RowCount(), 8);
  for (int32_t r = 0; r < 8; ++r) EXPECT_EQ(world.table.CellText(r, Column::MusicPath), music[static_cast<size_t>(r)]);
  EXPECT_EQ(world.log.Lines(), (std::vector<std::string>{"20180509 153000    导入任务表，任务数：8\r\n",
                                                         "------任务ID：6  的音乐文件不存在\r\n"}));
  EXPECT_EQ(world.saves, 1);
}

// Exported, then imported in place of the table: the same table, its
// days and its zones (on this PC only, or on zones too).
TEST(TaskTableImport, AnExportedTableImportedAgainIsTheSameTable) {
  for (const bool onZones : {false, true}) {
    TransferWorld world;
    TaskDays exam{0x1F, true, std::nullopt};
    exam.dates = {DayNumber({2027, 6, 7}), DayNumber({2027, 6, 8})};
    world.AddRow({"9", "9:0", "11:30", "1", "", "60"});
    world.table.SetDays(2, exam);
    if (onZones) world.SetZones({{0, 2}, {}, {5}});
    world.files.AddFile("C:\\qom\\QOMdata\\sound\\20180101080000预备铃.mp3");
    world.files.AddFile("C:\\qom\\QOMdata\\sound\\20180101080000上课铃.mp3");
    const TaskRows before = *world.table.SharedRows();
    world.saveDialog.answer = kCsv;
    world.transfer.ExportTable();
    world.dialog.choice = kCsv;
    world.prompts.answer = MessageBoxAnswer::Yes;
    world.transfer.ImportTable();
    const TaskRows after = *world.table.SharedRows();
    ASSERT_EQ(after.size(), before.size());
    for (size_t r = 0; r < after.size(); ++r) {
      EXPECT_EQ(after[r].cells, before[r].cells) << r;
      EXPECT_EQ(after[r].EnabledFlag(), before[r].EnabledFlag()) << r;
      EXPECT_EQ(after[r].days, before[r].days) << r;
      EXPECT_EQ(after[r].zones, before[r].zones) << r;
    }
    EXPECT_EQ(world.disk.files.at(kCsv).find("播放区域") != std::string::npos, onZones);
    EXPECT_TRUE(world.files.copies.empty());
  }
}

// A file with the column 播放区域 gives each task its zones; a wrong one
// is named with the other wrong fields and nothing is imported.
TEST(TaskTableImport, TheFilesZonesComeWithItsTasks) {
  const std::string header = kHeader.substr(0, kHeader.size() - 2) + ",播放区域\r\n";
  TransferWorld world;
  world.disk.files[kCsv] = header + "是,1,8:00,8:45,0,,100,12345,是,,,\"0,1,3\"\r\n是,2,9:00,9:45,0,,100,12345,是,,,\r\n";
  world.dialog.choice = kCsv;
  world.prompts.answer = MessageBoxAnswer::No;
  world.transfer.ImportTable();
  const TaskRows rows = *world.table.SharedRows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[2].zones, (TaskZones{0, 1, 3}));
  EXPECT_EQ(rows[3].zones, TaskZones{});
  EXPECT_EQ(world.saves, 1);

  TransferWorld wrong;
  wrong.disk.files[kCsv] = header + "是,1,8:00,8:45,0,,100,12345,是,,,1\r\n是,2,9:00,9:45,0,,100,12345,是,,,x\r\n";
  wrong.dialog.choice = kCsv;
  wrong.transfer.ImportTable();
  ASSERT_EQ(wrong.prompts.boxes.size(), 1u);
  EXPECT_EQ(wrong.prompts.boxes[0].text, "第3行：播放区域“x”无效\r\n\r\n没有导入任何任务");
  EXPECT_EQ(wrong.Ids(), (std::vector<std::string>{"1", "4"}));
  EXPECT_EQ(wrong.saves, 0);
}

TEST(TaskTableImport, AnUnreadableOrEmptyFileIsSaidSo) {
  TransferWorld unreadable;
  unreadable.dialog.choice = kCsv;
  unreadable.disk.files[kCsv] = "";
  unreadable.disk.unreadable.insert(kCsv);
  unreadable.transfer.ImportTable();
  ASSERT_EQ(unreadable.prompts.boxes.size(), 1u);
  EXPECT_EQ(unreadable.prompts.boxes[0].text, "读取失败：" + kCsv);

  TransferWorld empty;
  empty.ChooseCsv("");
  empty.transfer.ImportTable();
  ASSERT_EQ(empty.prompts.boxes.size(), 1u);
  EXPECT_EQ(empty.prompts.boxes[0].text, "文件中没有任务：" + kCsv);
  EXPECT_EQ(empty.Ids(), (std::vector<std::string>{"1", "4"}));
  EXPECT_EQ(empty.saves, 0);

  TransferWorld cancelled;
  cancelled.transfer.ImportTable();
  EXPECT_TRUE(cancelled.prompts.boxes.empty());
}

}  // namespace
}  // namespace qom
