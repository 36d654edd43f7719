// The calendar tab against fakes: what each button does to the calendar
// file on disk, to the scheduler's index and to the list the user sees.
#include "program/calendar_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "program/fakes/fake_window.h"
#include "support/call_journal.h"
#include "support/fake_clock.h"
#include "support/fake_log.h"
#include "support/memory_file_system.h"

namespace qom {
namespace {

using namespace fakes;

constexpr char kPath[] = "C:\\qom\\QOMdata\\qomcal.ini";

// Stands in for the tab's controls with plain members: a test types or selects by assigning them.
// What the page writes through SelectEntry and ShowEntryFields lands in the members its next call
// reads, so steps can be chained.
class FakeCalendarView : public CalendarView {
 public:
  void ShowEntries(const std::vector<std::string>& shown) override { lines = shown; }
  int32_t SelectedEntry() override { return selected; }
  void ShowIgnoredLines(const std::string& text) override { ignored = text; }
  void RefreshMonthCalendar() override { ++refreshes; }
  std::string FirstDateText() override { return first; }
  std::string LastDateText() override { return last; }
  int32_t KindItem() override { return kind; }
  int32_t WeekdayItem() override { return weekday; }
  std::string DescriptionText() override { return description; }
  // As the controls do: the selection and the fields change with them.
  void SelectEntry(int32_t index) override { selected = index; }
  void ShowEntryFields(const std::string& f, const std::string& l, int32_t k, int32_t w, const std::string& d) override {
    first = f;
    last = l;
    kind = k;
    weekday = w;
    description = d;
  }
  void EnableWeekdayChoice(bool enabled) override { weekdayEnabled = enabled; }

  // Starts true, so that finding it false after the first Show proves that the page disabled the
  // choice.
  bool weekdayEnabled = true;
  std::vector<std::string> lines;
  int32_t selected = -1;
  std::string ignored;
  int refreshes = 0;
  std::string first, last, description;
  int32_t kind = 0, weekday = 0;
};

// Answers a save dialog from members the test sets and remembers what was offered. An answer left
// empty acts as a cancel.
class FakeSaveDialog : public SaveFileDialog {
 public:
  std::optional<std::string> ChooseSaveFile(const std::string&, const std::string&, const std::string& pattern,
                                            const std::string&) override {
    shownPattern = pattern;
    return answer;
  }
  std::optional<ChosenSaveFile> ChooseSaveFileOfTypes(const std::string& title, const std::vector<FileDialogType>& types,
                                                      const std::string& name) override {
    shownTypes = types;
    // Goes through the plain form with the first type, so shownPattern holds *.ini even when
    // iCalendar is offered second. at(0) throws if no type is offered, which fails the test.
    const std::optional<std::string> path = ChooseSaveFile(title, types.at(0).name, types.at(0).pattern, name);
    if (!path) return std::nullopt;
    return ChosenSaveFile{*path, chosenType};
  }
  std::optional<std::string> answer;
  size_t chosenType = 0;
  std::string shownPattern;
  std::vector<FileDialogType> shownTypes;
};

// One calendar tab over an in-memory disk. Members are built in the order they are declared, so
// calls must stay before log and prompts, and disk, log and clock before store. The file has to be
// on the disk before Load reads it.
struct CalendarWorld {
  explicit CalendarWorld(std::string file) {
    disk.files[kPath] = std::move(file);
    store.Load();
    page.Show();
  }
  std::string Saved() { return disk.files[kPath]; }

  CallJournal calls;
  MemoryFileSystem disk;
  FakeLog log{calls};
  FakeClock clock{At(2027, 1, 4, 9, 0)};
  CalendarStore store{disk, log, clock, kPath};
  FakeCalendarView view;
  FakeOpenDialog openDialog;
  FakeSaveDialog saveDialog;
  FakePrompts prompts{calls};
  CalendarPage page{store, view, openDialog, saveDialog, prompts, disk};
};

// One day off, a line without a date in the same section, and Sunday 2027-02-07 as a workday that
// follows Thursday. Tests rely on these list positions and compare saved text with it byte for
// byte.
const std::string kFile = "[休息日]\r\n2027-01-01=元旦\r\n这一行读不懂\r\n[上班日]\r\n2027-02-07=周四 春节调休\r\n";

TEST(CalendarPage, ShowsTheEntriesInDateOrderAndTheLinesItIgnored) {
  CalendarWorld world("[上班日]\r\n2027-02-07=周四 春节调休\r\n2027-02-20=补课\r\n[休息日]\r\n"
                      "2027-01-20~2027-02-25=寒假\r\n2027-01-01=元旦\r\n坏行\r\n2027-02-30=不存在\r\n");

  // Sorted by first day across both sections: the range from 2027-01-20 stands before the workday
  // 2027-02-07, which lies inside it. The bad line and the impossible 2027-02-30 are the two
  // counted as ignored.
  EXPECT_EQ(world.view.lines, (std::vector<std::string>{
                                  "2027-01-01  休息日  元旦",
                                  "2027-01-20~2027-02-25  休息日  寒假",
                                  "2027-02-07  上班日  周四  春节调休",
                                  "2027-02-20  上班日  周六  补课",  // its own weekday
                              }));
  EXPECT_EQ(world.view.ignored, "日历文件中有 2 行无法识别，已忽略（保留在文件中）");
  EXPECT_EQ(IgnoredLinesText(0), "");
}

// "星期五" reads as "周五"; a value that names no weekday is listed as the
// file has it, counted with the lines that cannot be read, and kept.
TEST(CalendarPage, WeekdaysSpeltInFullAndValuesThatNameNone) {
  const std::string file = "[上班日]\r\n2027-02-21=星期五 春节调休\r\n2027-02-22=周八 调休\r\n";
  CalendarWorld world(file);
  EXPECT_EQ(world.view.lines, (std::vector<std::string>{"2027-02-21  上班日  周五  春节调休", "2027-02-22  上班日  周八 调休"}));
  EXPECT_EQ(world.view.ignored, "日历文件中有 1 行无法识别，已忽略（保留在文件中）");
  // The first value says whether the day is off. The second counts weekdays from Monday as 0, so
  // this Sunday that follows Friday gives 4.
  EXPECT_EQ(world.store.Index()->Lookup(CivilDate{2027, 2, 21}), (DayFacts{false, 4}));
  // An unrelated entry is added to make the page write the file, since the line with 周八 has to
  // come through a save unchanged.
  world.view.first = "2027-01-01";
  world.page.AddEntry();
  EXPECT_NE(world.Saved().find("2027-02-22=周八 调休\r\n"), std::string::npos) << world.Saved();
  // An entry of the same dates takes its place.
  world.view.first = "2027-02-22";
  world.view.kind = 1;
  world.view.weekday = 1;
  world.page.AddEntry();
  EXPECT_EQ(world.view.ignored, "");
  EXPECT_EQ(world.store.Index()->Lookup(CivilDate{2027, 2, 22}), (DayFacts{false, 0}));
}

TEST(CalendarPage, AnAddedEntryIsSavedAtOnceShownAndReachesTheScheduler) {
  // Each row's entry is checked in the file, the list and the index. Kind 0 is a day off and 1 a
  // workday. The weekday item is 0 for 本日 and 1 to 7 for Monday to Sunday, one more than the
  // index's number: Friday is item 5 and comes back as 4. A day off ignores it, as the range with
  // item 3 shows.
  const struct {
    const char* what;
    std::string first, last;
    int32_t kind, weekday;
    std::string line;      // shown for it
    // Looked for anywhere in the file. A weekend workday left at 本日 has 周一 written out, while
    // Wednesday 2027-02-24 is written without a weekday because it follows itself.
    std::string fileLine;  // in the saved file
    CivilDate day;
    DayFacts facts;
  } cases[] = {
      {"a single day off", "2027-5-3", "", 0, 0, "2027-05-03  休息日  校庆", "2027-05-03=校庆", {2027, 5, 3}, {true, 0}},
      {"a range of days off", "2027-07-10", "2027-08-31", 0, 3, "2027-07-10~2027-08-31  休息日  校庆",
       "2027-07-10~2027-08-31=校庆", {2027, 8, 1}, {true, 6}},
      {"a workday following Friday", "2027-02-07", "", 1, 5, "2027-02-07  上班日  周五  校庆",
       "2027-02-07=周五 校庆", {2027, 2, 7}, {false, 4}},
      {"a Sunday workday left at 本日 follows Monday", "2027-02-21", "", 1, 0, "2027-02-21  上班日  周一  校庆",
       "2027-02-21=周一 校庆", {2027, 2, 21}, {false, 0}},
      {"a Saturday workday left at 本日 follows Monday", "2027-02-20", "", 1, 0, "2027-02-20  上班日  周一  校庆",
       "2027-02-20=周一 校庆", {2027, 2, 20}, {false, 0}},
      {"a Sunday workday may follow Sunday when asked", "2027-02-21", "", 1, 7, "2027-02-21  上班日  周日  校庆",
       "2027-02-21=周日 校庆", {2027, 2, 21}, {false, 6}},
      {"a Wednesday workday left at 本日 is itself", "2027-02-24", "", 1, 0, "2027-02-24  上班日  周三  校庆",
       "2027-02-24=校庆\r\n", {2027, 2, 24}, {false, 2}},
  };
  for (const auto& c : cases) {
    CalendarWorld world(kFile);
    world.view.first = c.first;
    world.view.last = c.last;
    world.view.kind = c.kind;
    world.view.weekday = c.weekday;
    world.view.description = "校庆";

    world.page.AddEntry();

    EXPECT_NE(world.Saved().find(c.fileLine), std::string::npos) << c.what << "\n" << world.Saved();
    EXPECT_NE(world.Saved().find("这一行读不懂\r\n"), std::string::npos) << c.what << ": unreadable line kept";
    EXPECT_NE(std::find(world.view.lines.begin(), world.view.lines.end(), c.line), world.view.lines.end()) << c.what;
    EXPECT_EQ(world.store.Index()->Lookup(c.day), c.facts) << c.what;
    EXPECT_TRUE(world.prompts.boxes.empty()) << c.what;
  }
}

// A last day before the first, or a good first day with an unreadable last, is refused like an
// impossible date. Both boxes are therefore judged before anything is written, and each refusal
// shows one prompt.
TEST(CalendarPage, DatesThatAreNoDatesChangeNothingAndSaySo) {
  for (const auto& [first, last] : std::vector<std::pair<std::string, std::string>>{
           {"", ""}, {"2027-02-30", ""}, {"2027-03-10", "2027-03-01"}, {"明天", ""}, {"2027-1", ""}, {"2027-01-01", "x"}}) {
    CalendarWorld world(kFile);
    world.view.first = first;
    world.view.last = last;

    world.page.AddEntry();

    EXPECT_EQ(world.Saved(), kFile) << first << "~" << last;
    EXPECT_EQ(world.prompts.boxes.size(), 1u) << first << "~" << last;
  }
}

TEST(CalendarPage, DeletingRemovesTheSelectedEntryOnlyAndKeepsUnreadableLines) {
  CalendarWorld world(kFile);
  world.view.selected = 1;  // 2027-02-07

  world.page.DeleteSelectedEntry();

  // The emptied section keeps its heading, and the unreadable line stays in the section it was in.
  EXPECT_EQ(world.Saved(), "[休息日]\r\n2027-01-01=元旦\r\n这一行读不懂\r\n[上班日]\r\n");
  EXPECT_EQ(world.view.lines, (std::vector<std::string>{"2027-01-01  休息日  元旦"}));
  // With its entry gone the date is an ordinary Sunday again: 6 instead of Thursday's 3, and not a
  // day off.
  EXPECT_EQ(world.store.Index()->Lookup(CivilDate{2027, 2, 7}), (DayFacts{false, 6}));

  world.view.selected = -1;
  // Taken after the first deletion, so that the comparison covers the second call alone.
  const int refreshes = world.view.refreshes;
  world.page.DeleteSelectedEntry();
  EXPECT_EQ(world.view.refreshes, refreshes) << "nothing selected, nothing changed";
}

// 2027-01-01 takes the new name, 2027-06-01 is added, and 2027-02-07, which the import does not
// mention, stays. The prompt counts the replacement as imported too, hence 2.
TEST(CalendarPage, ImportMergesAnEntryOfTheSameDatesReplacesTheOldOne) {
  CalendarWorld world(kFile);
  world.disk.files["D:\\区教育局.ini"] = "[休息日]\r\n2027-01-01=元旦节\r\n2027-06-01=儿童节\r\n坏\r\n";
  world.openDialog.choice = "D:\\区教育局.ini";

  world.page.ImportCalendar();

  EXPECT_EQ(world.view.lines, (std::vector<std::string>{"2027-01-01  休息日  元旦节", "2027-02-07  上班日  周四  春节调休",
                                                        "2027-06-01  休息日  儿童节"}));
  EXPECT_TRUE(CalendarFile(world.Saved()).Entries() == world.store.File().Entries()) << "saved at once";
  ASSERT_EQ(world.prompts.boxes.size(), 1u);
  EXPECT_EQ(world.prompts.boxes[0].text, "已导入 2 条日期。文件中有 1 行无法识别，未导入。");
}

TEST(CalendarPage, ImportOfAFileThatCannotBeReadOrACancelChangesNothing) {
  CalendarWorld world(kFile);
  world.openDialog.choice = std::nullopt;
  world.page.ImportCalendar();
  EXPECT_TRUE(world.prompts.boxes.empty());

  world.openDialog.choice = "D:\\gone.ini";
  world.page.ImportCalendar();
  EXPECT_EQ(world.Saved(), kFile);
  ASSERT_EQ(world.prompts.boxes.size(), 1u);
  EXPECT_EQ(world.prompts.boxes[0].text, "无法读取文件：D:\\gone.ini");
}

TEST(CalendarPage, ExportWritesTheCalendarAsItIsAndSaysWhenItCannot) {
  CalendarWorld world(kFile);
  world.saveDialog.answer = "E:\\给二中.ini";
  world.page.ExportCalendar();
  // Equal to kFile with its unreadable line, so an export built from the entries alone would fail
  // here.
  EXPECT_EQ(world.disk.files["E:\\给二中.ini"], kFile);
  EXPECT_EQ(world.saveDialog.shownPattern, "*.ini");

  ASSERT_EQ(world.prompts.boxes.size(), 1u);
  EXPECT_EQ(world.prompts.boxes[0].text, "日历已导出到：E:\\给二中.ini");

  // Makes the write to this path fail. The first export's prompt is still in boxes, so the failure
  // is the second one.
  world.disk.readOnly.insert("E:\\只读.ini");
  world.saveDialog.answer = "E:\\只读.ini";
  world.page.ExportCalendar();
  ASSERT_EQ(world.prompts.boxes.size(), 2u);
  EXPECT_EQ(world.prompts.boxes[1].text, "保存失败：E:\\只读.ini");
}

// The kind box's third item: a day without bells, listed, saved in its own
// section and a day off for the bells only.
TEST(CalendarPage, ADayWithoutBellsIsAddedListedAndSaved) {
  CalendarWorld world(kFile);
  world.view.first = "2027-06-07";
  world.view.last = "2027-06-08";
  world.view.kind = 2;
  world.view.weekday = 3;  // left from a workday: no part of it
  world.view.description = "高考";

  world.page.AddEntry();

  EXPECT_NE(world.Saved().find("[停铃日]\r\n2027-06-07~2027-06-08=高考\r\n"), std::string::npos) << world.Saved();
  EXPECT_EQ(world.view.lines.back(), "2027-06-07~2027-06-08  停铃日  高考");
  // 2027-06-08 is a Tuesday, so 1; the last flag tells a day without bells from an ordinary day
  // off.
  EXPECT_EQ(world.store.Index()->Lookup(CivilDate{2027, 6, 8}), (DayFacts{true, 1, true}));
}

// 添加日期 selects the entry it wrote, wherever the date order puts it;
// selecting an entry puts it into the fields, so that 添加日期 changes it.
TEST(CalendarPage, TheNewEntryIsSelectedAndASelectedOneFillsTheFields) {
  CalendarWorld world(kFile);
  world.view.first = "2027-01-20";
  world.view.description = "寒假";
  world.page.AddEntry();
  EXPECT_EQ(world.view.selected, 1);
  EXPECT_EQ(world.view.lines[1], "2027-01-20  休息日  寒假");

  // Positions after the addition, which moved the workday from 1 to 2. Weekday item 4 is Thursday,
  // and a single day leaves the last box empty. The workday comes last because the steps after the
  // loop build on its fields.
  const struct {
    int32_t selected;
    std::string first, last;
    int32_t kind, weekday;
    std::string description;
    bool weekdayEnabled;
  } cases[] = {
      {0, "2027-01-01", "", 0, 0, "元旦", false},
      {2, "2027-02-07", "", 1, 4, "春节调休", true},
  };
  for (const auto& c : cases) {
    world.view.selected = c.selected;
    world.page.EntrySelected();
    EXPECT_EQ(world.view.first, c.first);
    EXPECT_EQ(world.view.last, c.last);
    EXPECT_EQ(world.view.kind, c.kind);
    EXPECT_EQ(world.view.weekday, c.weekday);
    EXPECT_EQ(world.view.description, c.description);
    EXPECT_EQ(world.view.weekdayEnabled, c.weekdayEnabled);
  }
  // Other dates typed over the filled fields make an entry of their own; the
  // entry of the dates as they were stays.
  world.view.weekday = 2;
  // The first day is the same but the last differs, so nothing is replaced. The list puts the
  // single day before the range that starts with it, which leaves the new entry at 3.
  world.view.last = "2027-02-08";
  world.page.AddEntry();
  EXPECT_EQ(world.view.lines, (std::vector<std::string>{"2027-01-01  休息日  元旦", "2027-01-20  休息日  寒假",
                                                        "2027-02-07  上班日  周四  春节调休",
                                                        "2027-02-07~2027-02-08  上班日  周二  春节调休"}));
  EXPECT_EQ(world.view.selected, 3);
  // A range fills both boxes; nothing selected changes nothing.
  world.page.EntrySelected();
  EXPECT_EQ(world.view.last, "2027-02-08");
  world.view.selected = -1;
  world.view.first = "x";
  world.page.EntrySelected();
  EXPECT_EQ(world.view.first, "x");
}

TEST(CalendarPage, TheWeekdayToFollowIsAWorkdaysOnly) {
  CalendarWorld world(kFile);
  EXPECT_FALSE(world.view.weekdayEnabled) << "the first kind shown is 休息日";
  for (const auto& [kind, enabled] : std::vector<std::pair<int32_t, bool>>{{1, true}, {0, false}, {2, false}, {1, true}}) {
    world.view.kind = kind;
    world.page.KindChanged();
    EXPECT_EQ(world.view.weekdayEnabled, enabled) << kind;
  }
}

// UTF-8 text for the files that are not GBK.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The import is run here just to open the dialog. The order of the types is checked too: the first
// one joins the patterns of all the readable forms.
TEST(CalendarPage, TheOpenDialogOffersEveryFormTheImportReads) {
  CalendarWorld world(kFile);
  world.page.ImportCalendar();
  ASSERT_EQ(world.openDialog.offeredTypes.size(), 1u);
  std::vector<std::string> offered;
  for (const FileDialogType& type : world.openDialog.offeredTypes[0]) offered.push_back(type.name + " " + type.pattern);
  EXPECT_EQ(offered, (std::vector<std::string>{"所有日历（.ini、.ics、.txt、.csv） *.ini;*.ics;*.txt;*.csv",
                                               "日历文件（.ini） *.ini", "iCalendar（.ics） *.ics",
                                               "文本或CSV（.txt、.csv） *.txt;*.csv", "所有文件 *.*"}));
  EXPECT_EQ(world.openDialog.requests[0].title, "导入日历");
}

// DTEND is the day after the last one, so 20270213 ends the holiday on 2027-02-12. The event named
// with 班 becomes a workday, here following Friday though 2027-02-20 is a Saturday. The yearly
// event is refused, so the 元旦 in the list is the one already in kFile.
TEST(CalendarPage, AnICalendarImportSaysHowManyEventsItLeftOutAndWhy) {
  CalendarWorld world(kFile);
  world.disk.files["D:\\节假日.ics"] =
      U8(u8"BEGIN:VCALENDAR\r\n"
         u8"BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270205\r\nDTEND;VALUE=DATE:20270213\r\nSUMMARY:春节 休\r\nEND:VEVENT\r\n"
         u8"BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270220\r\nSUMMARY:春节 班\r\nEND:VEVENT\r\n"
         u8"BEGIN:VEVENT\r\nDTSTART:20270301T080000Z\r\nSUMMARY:开学\r\nEND:VEVENT\r\n"
         u8"BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270101\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:元旦\r\nEND:VEVENT\r\n"
         u8"END:VCALENDAR\r\n");
  world.openDialog.choice = "D:\\节假日.ics";
  world.page.ImportCalendar();
  EXPECT_EQ(world.view.lines, (std::vector<std::string>{"2027-01-01  休息日  元旦", "2027-02-05~2027-02-12  休息日  春节 休",
                                                        "2027-02-07  上班日  周四  春节调休",
                                                        "2027-02-20  上班日  周五  春节 班"}));
  ASSERT_EQ(world.prompts.boxes.size(), 1u);
  EXPECT_EQ(world.prompts.boxes[0].text,
            "已导入 2 条日期。\r\n\r\n有 2 个事件未导入：\r\n第11行：时间是UTC时间，不能确定是哪一天（20270301T080000Z）"
            "\r\n第15行：重复的事件（RRULE）不能导入（元旦）");
  EXPECT_EQ(CalendarFile(world.Saved()).Entries(), world.store.File().Entries()) << "saved at once";
}

// Of eight lines the first and the last are imported. The prompt spells out five refusals and ends
// in …… for the sixth, the range from 2027-01-01 to 2029-01-01, while its count still says 6.
TEST(CalendarPage, ALinesImportNamesTheFirstRefusedLinesAndCountsTheRest) {
  CalendarWorld world(kFile);
  world.disk.files["D:\\校历.txt"] =
      "2027-07-10~2027-08-31 暑假\r\n2027-02-30 a\r\n2027-13-01 b\r\n2027-09-10~2027-09-01 c\r\nx1\r\n"
      "2027-01-05 上班日 周八\r\n2027-01-01~2029-01-01 e\r\n2027-09-10 教师节\r\n";
  world.openDialog.choice = "D:\\校历.txt";
  world.page.ImportCalendar();
  ASSERT_EQ(world.prompts.boxes.size(), 1u);
  EXPECT_EQ(world.prompts.boxes[0].text,
            "已导入 2 条日期。\r\n\r\n有 6 行未导入：\r\n第2行：日期无效（2027-02-30 a）\r\n第3行：日期无效（2027-13-01 b）"
            "\r\n第4行：结束日期早于开始日期（2027-09-10~2027-09-01 c）\r\n第5行：日期无效（x1）"
            "\r\n第6行：上班日的星期无效（2027-01-05 上班日 周八）\r\n……");
  EXPECT_EQ(world.store.File().Entries().size(), 4u);
}

// The ending of the name goes before the chosen type: .ics gives iCalendar with type 0 chosen, a
// name without an ending follows type 1, and .ini gives the calendar file although type 1 is still
// set from the step before.
TEST(CalendarPage, ExportWritesICalendarForAnIcsNameOrTheIcsType) {
  CalendarWorld world(kFile);
  world.saveDialog.answer = "E:\\学校.ics";
  world.page.ExportCalendar();
  std::vector<std::string> types;
  for (const FileDialogType& type : world.saveDialog.shownTypes) types.push_back(type.name + " " + type.pattern);
  EXPECT_EQ(types, (std::vector<std::string>{"日历文件（.ini） *.ini", "iCalendar（.ics） *.ics"}));
  const std::string ics = world.disk.files["E:\\学校.ics"];
  EXPECT_EQ(ics.rfind("BEGIN:VCALENDAR\r\n", 0), 0u) << ics;
  // The clock's 2027-01-04 09:00 in China is 01:00 UTC.
  EXPECT_NE(ics.find("DTSTAMP:20270104T010000Z\r\n"), std::string::npos) << ics;
  // DTEND names the day after, so the single day 2027-02-07 ends on 20270208.
  EXPECT_NE(ics.find("DTSTART;VALUE=DATE:20270207\r\nDTEND;VALUE=DATE:20270208\r\n"), std::string::npos) << ics;

  world.saveDialog.answer = "E:\\学校";
  world.saveDialog.chosenType = 1;
  world.page.ExportCalendar();
  EXPECT_EQ(world.disk.files["E:\\学校"].rfind("BEGIN:VCALENDAR\r\n", 0), 0u);

  world.saveDialog.answer = "E:\\学校.ini";
  world.page.ExportCalendar();
  EXPECT_EQ(world.disk.files["E:\\学校.ini"], kFile) << "an .ini name is the calendar file whatever the type";
}

// The month calendar's bold days: bit d - 1 of each month, over a year's end.
TEST(CalendarPage, DayOffMasksMarkTheDaysOffOfEachMonth) {
  const CalendarIndex calendar(CalendarFile("[休息日]\r\n2026-12-31~2027-01-02=元旦\r\n2027-02-28=x\r\n"
                                            "[上班日]\r\n2027-01-02=周一\r\n").Entries());
  // Three months from December 2026: the 31st is bit 30, 1 January bit 0 and 28 February bit 27. 2
  // January lies in the range too, but its workday entry wins, so bit 1 stays clear.
  EXPECT_EQ(DayOffMasks(calendar, 2026, 12, 3), (std::vector<uint32_t>{1u << 30, 1u << 0, 1u << 27}));
}

// Days without bells are bold too, and marked apart unless they are days off.
TEST(CalendarPage, NoBellDayMasksMarkTheDaysOffForTheBellsOnly) {
  const CalendarIndex calendar(CalendarFile("[休息日]\r\n2027-06-10=端午\r\n[停铃日]\r\n2027-05-31~2027-06-01=考试\r\n"
                                            "2027-06-10=端午考试\r\n").Entries());
  // 31 May is bit 30 and 1 June bit 0. 10 June is listed both as a day off and as a day without
  // bells: it sets bit 9 here and is left out of the mask below.
  EXPECT_EQ(DayOffMasks(calendar, 2027, 5, 2), (std::vector<uint32_t>{1u << 30, 1u << 0 | 1u << 9}));
  EXPECT_EQ(NoBellDayMasks(calendar, 2027, 5, 2), (std::vector<uint32_t>{1u << 30, 1u << 0}));
}

}  // namespace
}  // namespace qom
