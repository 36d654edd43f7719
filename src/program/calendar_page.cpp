/*
 * Turns input from the calendar tab's controls into changes of the stored calendar and shows the
 * result. Adding, deleting and importing work on a copy of the store's CalendarFile, which Change
 * hands to the store before Show redraws the list, the note and the month calendar. The view's
 * list indexes are used as indexes into Entries(), so the list has to be shown again after a
 * change. The mask functions work from a CalendarIndex alone.
 */
#include "program/calendar_page.h"

#include <optional>
#include <utility>

#include "common/gbk_literals.h"
#include "common/text.h"
#include "program/calendar_transfer.h"
#include "tasks/calendar_import.h"
#include "tasks/ics_writer.h"
#include "tasks/official_calendar.h"

namespace qom {
namespace {

constexpr char kTitle[] = "日历";

// A day typed as "2027-1-5" is read as 2027-01-05; the last date may be left
// empty for a single day.
std::optional<std::pair<CivilDate, CivilDate>> TypedDates(std::string first, std::string last) {
  auto parse = [](const std::string& text) -> std::optional<CivilDate> {
    const std::vector<std::string> parts = SplitGbk(text, '-');
    if (parts.size() != 3) return std::nullopt;
    for (const std::string& part : parts) {
      // TextToInt stops quietly at the first other character, so without this test "5x" would be
      // taken as 5.
      if (part.empty() || part.find_first_not_of("0123456789 ") != std::string::npos) return std::nullopt;
    }
    const CivilDate date{TextToInt(parts[0]), TextToInt(parts[1]), TextToInt(parts[2])};
    if (!IsValidDate(date)) return std::nullopt;
    return date;
  };
  const std::optional<CivilDate> from = parse(first);
  // Blanks alone count as an empty last date. It then copies the parsed first date, so an invalid
  // first date still fails below.
  const std::optional<CivilDate> to = last.find_first_not_of(' ') == std::string::npos ? from : parse(last);
  if (!from || !to || DayNumber(*to) < DayNumber(*from)) return std::nullopt;
  return std::make_pair(*from, *to);
}

}  // namespace

std::string CalendarEntryText(const CalendarEntry& entry) {
  std::string text = CalendarKeyText(entry.first, entry.last);
  if (entry.kind == DayKind::DayOff) {
    text += "  休息日";
  } else if (entry.kind == DayKind::NoBells) {
    text += "  停铃日";
  } else if (entry.weekday == kNoWeekdayNamed) {
    // The value as the file has it: the description holds all of it.
    text += "  上班日";
  } else {
    // An entry that follows its own weekday shows the weekday of its first date, for a range too.
    const int weekday = entry.weekday == kOwnWeekday ? WeekdayOf(entry.first) : entry.weekday;
    text += "  上班日  " + WeekdayName(weekday);
  }
  if (!entry.description.empty()) text += "  " + entry.description;
  return text;
}

std::string IgnoredLinesText(size_t count) {
  if (count == 0) return {};
  return "日历文件中有 " + IntToText(static_cast<int32_t>(count)) + " 行无法识别，已忽略（保留在文件中）";
}

namespace {

// Packs the days that marked accepts into one mask per month: day 1 is bit 0 and day 31 is bit 30,
// so days 1 and 3 give 5. From 2027-12 with a count of 2, the month reaches 13, wraps to 1 and the
// year becomes 2028.
template <typename Marked>
std::vector<uint32_t> DayMasks(int year, int month, int count, Marked marked) {
  std::vector<uint32_t> masks;
  for (int i = 0; i < count; ++i) {
    uint32_t mask = 0;
    const int days = DaysInMonth(year, month);
    for (int d = 1; d <= days; ++d) {
      if (marked(CivilDate{year, month, d})) mask |= 1u << (d - 1);
    }
    masks.push_back(mask);
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  return masks;
}

// The kind box's items, in the order of the design.
constexpr int32_t kWorkdayItem = 1;
constexpr int32_t kNoBellsItem = 2;

// An item other than 1 and 2, a negative one included, gives a day off.
DayKind KindOfItem(int32_t item) {
  return item == kWorkdayItem ? DayKind::Workday : item == kNoBellsItem ? DayKind::NoBells : DayKind::DayOff;
}

// The reverse of KindOfItem, so an entry put into the fields and added again keeps its kind.
int32_t ItemOfKind(DayKind kind) {
  return kind == DayKind::Workday ? kWorkdayItem : kind == DayKind::NoBells ? kNoBellsItem : 0;
}

}  // namespace

std::vector<uint32_t> DayOffMasks(const CalendarIndex& calendar, int year, int month, int count) {
  return DayMasks(year, month, count, [&](const CivilDate& day) { return calendar.IsDayOff(day); });
}

std::vector<uint32_t> NoBellDayMasks(const CalendarIndex& calendar, int year, int month, int count) {
  return DayMasks(year, month, count, [&](const CivilDate& day) { return calendar.Lookup(day).bellsOffOnly; });
}

CalendarPage::CalendarPage(CalendarStore& store, CalendarView& view, OpenFileDialog& openDialog,
                           SaveFileDialog& saveDialog, WindowPrompts& prompts, FileSystem& files)
    : _store(store), _view(view), _openDialog(openDialog), _saveDialog(saveDialog), _prompts(prompts), _files(files) {}

// Ends with KindChanged so that the weekday box matches the kind the view holds at that moment.
void CalendarPage::Show() {
  std::vector<std::string> lines;
  for (const CalendarEntry& entry : _store.File().Entries()) lines.push_back(CalendarEntryText(entry));
  _view.ShowEntries(lines);
  _view.ShowIgnoredLines(IgnoredLinesText(_store.File().IgnoredLineCount()));
  _view.RefreshMonthCalendar();
  KindChanged();
}

// A failed save is logged by the store and the change still counts, so the tab is redrawn in
// either case.
void CalendarPage::Change(CalendarFile changed) {
  _store.Change(std::move(changed));
  Show();
}

void CalendarPage::Tell(const std::string& text) { _prompts.ShowMessageBox(text, kTitle, MessageBoxKind::Notice); }

// The entry goes into a copy first, so when Add refuses it the stored calendar is untouched and
// nothing is saved.
void CalendarPage::AddEntry() {
  const auto dates = TypedDates(_view.FirstDateText(), _view.LastDateText());
  if (!dates) {
    Tell("日期无效：请按 2027-01-01 的样子填写，结束日期不早于开始日期（只有一天可不填）。");
    return;
  }
  CalendarEntry entry;
  entry.first = dates->first;
  entry.last = dates->second;
  entry.kind = KindOfItem(_view.KindItem());
  const int32_t weekdayItem = _view.WeekdayItem();
  if (entry.kind == DayKind::Workday) {
    // Items 1 to 7 become weekdays 0 to 6: Thursday is item 4 and is stored as 3. Item 0 and
    // values out of range take the default for these dates.
    entry.weekday = weekdayItem >= 1 && weekdayItem <= 7 ? weekdayItem - 1 : DefaultWorkdayWeekday(entry.first, entry.last);
  }
  entry.description = _view.DescriptionText();
  CalendarFile changed = _store.File();
  if (!changed.Add(entry)) {
    Tell("无法添加这一天。");
    return;
  }
  Change(std::move(changed));
  // The one entry of these dates now: the user sees where it went.
  const std::vector<CalendarEntry>& entries = _store.File().Entries();
  // Change has just rebuilt the list from these entries, so an index found here is also the line
  // to select. The search goes by dates because Add does not tell this method where it put the
  // entry.
  for (size_t e = 0; e < entries.size(); ++e) {
    if (entries[e].first == entry.first && entries[e].last == entry.last) _view.SelectEntry(static_cast<int32_t>(e));
  }
}

void CalendarPage::EntrySelected() {
  const int32_t selected = _view.SelectedEntry();
  const std::vector<CalendarEntry>& entries = _store.File().Entries();
  // The negative index for "none" is tested before the cast to size_t, which would turn it into a
  // huge number.
  if (selected < 0 || static_cast<size_t>(selected) >= entries.size()) return;
  const CalendarEntry& entry = entries[static_cast<size_t>(selected)];
  // The reverse of the mapping in AddEntry: weekday 3 becomes item 4. A workday whose value is
  // outside 0 to 6 shows item 0, so adding it again stores the default weekday instead.
  const int32_t weekdayItem = entry.kind == DayKind::Workday && entry.weekday >= 0 && entry.weekday <= 6 ? entry.weekday + 1 : 0;
  // A single day leaves the last date empty, which TypedDates reads back as the same day.
  _view.ShowEntryFields(CalendarKeyText(entry.first, entry.first),
                        entry.IsRange() ? CalendarKeyText(entry.last, entry.last) : std::string(),
                        ItemOfKind(entry.kind), weekdayItem, entry.description);
  // Must follow ShowEntryFields, because KindChanged reads the kind back from the view.
  KindChanged();
}

void CalendarPage::KindChanged() { _view.EnableWeekdayChoice(KindOfItem(_view.KindItem()) == DayKind::Workday); }

void CalendarPage::DeleteSelectedEntry() {
  const int32_t selected = _view.SelectedEntry();
  CalendarFile changed = _store.File();
  // With no line selected, or an index Delete refuses, nothing is saved or redrawn.
  if (selected < 0 || !changed.Delete(static_cast<size_t>(selected))) return;
  Change(std::move(changed));
}

// Merges the chosen file into a copy of the calendar, then reports. The message comes after
// Change, so the list already holds the new entries while it is read.
void CalendarPage::ImportCalendar() {
  const std::optional<std::string> path = _openDialog.ChooseFileOfTypes("导入日历", CalendarImportTypes(), "");
  if (!path) return;
  std::string bytes;
  if (_files.ReadFileBytes(*path, bytes) != FileRead::Read) {
    Tell("无法读取文件：" + *path);
    return;
  }
  // Workdays of dates the carried data knows follow its weekdays.
  const std::vector<CalendarEntry> official = OfficialCalendarEntries(OfficialDays(), OfficialHolidayNames(), 0);
  const ImportedCalendar imported = ReadImportedCalendar(bytes, official);
  CalendarFile changed = _store.File();
  // The count is kept for the message, as the file itself is moved away on the next line.
  const size_t brought = changed.AddAll(imported.entries);
  Change(std::move(changed));
  Tell(ImportResultText(imported, brought));
}

void CalendarPage::ExportCalendar() {
  const std::optional<ChosenSaveFile> chosen = _saveDialog.ChooseSaveFileOfTypes("导出日历", CalendarExportTypes(), "qomcal.ini");
  if (!chosen) return;
  const std::string& path = chosen->path;
  const bool ics = ExportsICalendar(*chosen);
  // The iCalendar text is written from the entries, with the current time converted to UTC. The
  // other form takes the calendar file's own bytes rather than rebuilding them from the entries.
  const std::string bytes = ics ? WriteICalendar(_store.File().Entries(), ChinaTimeToUtc(_store.TimeSource().Now()))
                                : _store.File().Bytes();
  if (!_files.ReplaceFileAtomically(path, bytes)) {
    Tell("保存失败：" + path);
    return;
  }
  Tell("日历已导出到：" + path);
}

}  // namespace qom
