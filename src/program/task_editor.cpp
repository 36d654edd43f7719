#include "program/task_editor.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/civil_date.h"
#include "common/gbk_literals.h"
#include "common/text.h"
#include "common/timestamp.h"
#include "program/editor_status.h"
#include "program/ui_names.h"
#include "tasks/time_text.h"

namespace qom {
namespace {

constexpr int32_t kHourItems = 24, kMinuteItems = 60;
constexpr int32_t kSliderMin = 1, kSliderMax = 100;
constexpr int32_t kMonthItems = 12;
// 29 February is a day of a season: the day boxes offer a leap year's days.
constexpr int kLeapYear = 2024;

constexpr DayBox kWeekdayBoxes[] = {DayBox::Monday, DayBox::Tuesday,  DayBox::Wednesday, DayBox::Thursday,
                                    DayBox::Friday, DayBox::Saturday, DayBox::Sunday};

SeasonBox DayBoxOf(SeasonBox monthBox) {
  return monthBox == SeasonBox::FirstMonth ? SeasonBox::FirstDay : SeasonBox::LastDay;
}

// An item's index equals its value; a value the box has no item for
// selects nothing, so a saved row shows that it was not understood.
int32_t ItemIndex(const std::vector<std::string>& parts, size_t part, int32_t itemCount) {
  // A missing part reads as the empty text, which converts to 0.
  const int32_t value = part < parts.size() ? TextToInt(parts[part]) : 0;
  return value >= 0 && value < itemCount ? value : -1;
}

}  // namespace

std::optional<int> EndlessRunMinutes(const std::string& startText, const std::string& endText,
                                     const std::string& loopCountText) {
  if (TextToInt(loopCountText) != 0) return std::nullopt;  // the scheduler's rule: 0 plays until the end
  const std::optional<int> start = TimeTextMinuteOfDay(startText);
  const std::optional<int> end = TimeTextMinuteOfDay(endText);
  if (!start || !end) return std::nullopt;
  constexpr int kDay = 24 * 60;
  return *end > *start ? *end - *start : *end - *start + kDay;
}

std::string LongRunQuestion(int minutes) {
  return "该任务将连续播放" + IntToText(minutes / 60) + "小时" + IntToText(minutes % 60) + "分钟，确定保存吗？";
}

TaskEditor::TaskEditor(TaskTable& table, EditorView& view, WindowPrompts& prompts, FileSystem& files,
                       LogSink& log, const Clock& clock)
    : _table(table),
      _view(view),
      _prompts(prompts),
      _files(files),
      _log(log),
      _clock(clock) {}

void TaskEditor::UpdateVolumeLabel() { _view.SetVolumeLabelText(IntToText(_view.SliderPosition()) + "%"); }

// Only a change to the Add tab prepares a new task. Times and loop count
// stay as they were, so a task can be made from the one shown last.
void TaskEditor::PrefillNewTask() {
  if (_view.CurrentTab() != kAddPage) return;
  _view.SetTaskIdText(IntToText(_table.NextTaskId()));
  _view.SetMusicPathText("");
  _view.SetMusicNameText(MusicLabelText(""));
  _view.SetEditorModeText(EditorModeText(_table, ""));
  _view.SetSliderPosition(kSliderMax);
  UpdateVolumeLabel();
  ShowDays(_lastSavedDays.value_or(kTaskDaysOfNewTask));
  ShowZones({});
}

// The tab is switched without the tab-changed event, so the new-task
// defaults do not overwrite what is loaded here.
void TaskEditor::LoadTaskIntoEditor() {
  const int32_t row = _table.SelectedRow();
  if (row == -1) return;
  const TaskRow task = _table.Row(row);
  _view.SetCurrentTabQuietly(kAddPage);
  _view.SetTaskIdText(task.Cell(Column::TaskId));
  SelectTime(TimeBox::StartHour, TimeBox::StartMinute, task.Cell(Column::StartTime));
  SelectTime(TimeBox::EndHour, TimeBox::EndMinute, task.Cell(Column::EndTime));
  _view.SetLoopCountText(task.Cell(Column::LoopCount));
  _view.SetMusicPathText(task.Cell(Column::MusicPath));
  _view.SetMusicNameText(MusicLabelText(task.Cell(Column::MusicPath)));
  _view.SetEditorModeText(EditorModeText(_table, task.Cell(Column::TaskId)));
  // The slider keeps to its range, as the control itself would.
  const int32_t volume = TextToInt(task.Cell(Column::Volume));
  _view.SetSliderPosition(volume < kSliderMin ? kSliderMin : volume > kSliderMax ? kSliderMax : volume);
  UpdateVolumeLabel();
  ShowDays(task.days);
  ShowZones(task.zones);
}

void TaskEditor::SelectTime(TimeBox hourBox, TimeBox minuteBox, const std::string& timeText) {
  const std::vector<std::string> parts = SplitGbk(timeText, ':');
  _view.SelectTimeItem(hourBox, ItemIndex(parts, 0, kHourItems));
  _view.SelectTimeItem(minuteBox, ItemIndex(parts, 1, kMinuteItems));
}

// The ID text is only the key: a new task always gets the next ID, worked
// out before its row exists (the new row's empty ID would give 1).
int32_t TaskEditor::SaveTask() {
  if (_zoneChoice && !ZonesInEditor()) {
    _prompts.PlayDefaultBeep();
    _prompts.ShowMessageBox("请至少选择一个播放区域（本机或区域）！", "错误：", MessageBoxKind::Notice);
    return -1;
  }
  if (!ChosenDatesValid() || !LongRunConfirmed()) return -1;
  const TaskTable::Batch batch(_table);
  const int32_t found = _table.FindTaskRow(_view.TaskIdText());
  int32_t id = _table.NextTaskId();
  std::string label;
  std::string loggedId;
  int32_t row = found;
  if (found == -1) {
    row = _table.InsertRow();
    FillTaskRow(row, id);
    label = "    任务新建,任务编号：";
    loggedId = IntToText(id);
  } else {
    id = TextToInt(_table.CellText(found, Column::TaskId));
    FillTaskRow(found, id);
    label = "    任务修改,任务编号：";
    loggedId = _table.CellText(found, Column::TaskId);
  }
  AppendStampedLine(_log, _clock, label + loggedId);
  _lastSavedDays = _table.Days(row);
  return row;
}

// With "指定日期" ticked the box must name at least one date and nothing
// else; asked before anything is stored, like the long run.
bool TaskEditor::ChosenDatesValid() {
  if (!_view.DayBoxChecked(DayBox::ChosenDates)) return true;
  const std::string text = _view.ChosenDatesText();
  const std::optional<std::vector<int32_t>> dates = ParseChosenDates(text);
  if (dates && !dates->empty()) return true;
  _prompts.PlayDefaultBeep();
  _prompts.ShowMessageBox(dates ? std::string("请填写指定日期") : "指定日期“" + text + "”无效", "错误：",
                          MessageBoxKind::Notice);
  return false;
}

// Asked before anything is stored or shown, so No leaves the editor as it is.
bool TaskEditor::LongRunConfirmed() {
  const std::optional<int> minutes = EndlessRunMinutes(TimeText(TimeBox::StartHour, TimeBox::StartMinute),
                                                       TimeText(TimeBox::EndHour, TimeBox::EndMinute),
                                                       _view.LoopCountText());
  if (!minutes || *minutes <= kLongRunMinutes) return true;
  return _prompts.ShowMessageBox(LongRunQuestion(*minutes), "注意：", MessageBoxKind::YesNoWarning) ==
         MessageBoxAnswer::Yes;
}

// A missing music file is reported, but the rest of the task is stored all
// the same; the row keeps the music path it had.
void TaskEditor::FillTaskRow(int32_t row, int32_t id) {
  _table.SetCellText(row, Column::TaskId, IntToText(id));
  _table.SetCellText(row, Column::StartTime, TimeText(TimeBox::StartHour, TimeBox::StartMinute));
  _table.SetCellText(row, Column::EndTime, TimeText(TimeBox::EndHour, TimeBox::EndMinute));
  _table.SetCellText(row, Column::LoopCount, _view.LoopCountText());
  const std::string musicPath = _view.MusicPathText();
  if (_files.Exists(musicPath)) {
    _table.SetCellText(row, Column::MusicPath, musicPath);
  } else {
    _prompts.PlayDefaultBeep();
    _prompts.ShowMessageBox("音乐文件不存在！", "错误：", MessageBoxKind::Notice);
  }
  _table.SetCellText(row, Column::Volume, IntToText(_view.SliderPosition()));
  _table.SetDays(row, DaysInEditor());
  if (const std::optional<TaskZones> zones = _zoneChoice ? ZonesInEditor() : std::nullopt) _table.SetZones(row, *zones);
  _view.SetCurrentTabQuietly(kHomePage);
}

void TaskEditor::FillSeasonBoxes() {
  _view.FillSeasonItems(SeasonBox::FirstMonth, kMonthItems);
  _view.FillSeasonItems(SeasonBox::LastMonth, kMonthItems);
  ShowDays(kTaskDaysOfNewTask);
}

void TaskEditor::OnAllYearClicked() { _view.EnableSeasonBoxes(!_view.DayBoxChecked(DayBox::AllYear)); }

void TaskEditor::OnChosenDatesClicked() {
  EnableDayBoxes(_view.DayBoxChecked(DayBox::ChosenDates), _view.DayBoxChecked(DayBox::AllYear));
}

void TaskEditor::EnableDayBoxes(bool chosenDates, bool allYear) {
  _view.EnableChosenDates(chosenDates);
  _view.EnableSeasonBoxes(!chosenDates && !allYear);
}

// The box is rewritten in order when it reads as dates; a text that does
// not keeps what was typed, with the date added at its end.
void TaskEditor::AddPickedDate() {
  const int32_t picked = DayNumber(_view.PickedDate());
  const std::string text = _view.ChosenDatesText();
  std::optional<std::vector<int32_t>> dates = ParseChosenDates(text);
  if (!dates) {
    _view.SetChosenDatesText(text + "," + ChosenDatesText({picked}));
    return;
  }
  if (!std::binary_search(dates->begin(), dates->end(), picked)) {
    dates->insert(std::lower_bound(dates->begin(), dates->end(), picked), picked);
  }
  _view.SetChosenDatesText(ChosenDatesText(*dates));
}

// The day stays chosen where the new month has it, else the month's last.
void TaskEditor::OnSeasonMonthChanged(SeasonBox monthBox) {
  const int32_t day = _view.SelectedSeasonItem(DayBoxOf(monthBox)) + 1;
  FillSeasonDays(monthBox, day < 1 ? 1 : day);
}

void TaskEditor::FillSeasonDays(SeasonBox monthBox, int32_t day) {
  const int32_t monthItem = _view.SelectedSeasonItem(monthBox);
  const int32_t days = DaysInMonth(kLeapYear, monthItem < 0 ? 1 : monthItem + 1);
  _view.FillSeasonItems(DayBoxOf(monthBox), days);
  _view.SelectSeasonItem(DayBoxOf(monthBox), (day > days ? days : day) - 1);
}

// A season whose boxes name no day (nothing selected) counts as all year.
TaskDays TaskEditor::DaysInEditor() {
  TaskDays days;
  days.weekdays = 0;
  for (int i = 0; i < 7; ++i) {
    if (_view.DayBoxChecked(kWeekdayBoxes[i])) days.weekdays |= static_cast<uint8_t>(1u << i);
  }
  days.skipDaysOff = _view.DayBoxChecked(DayBox::SkipDaysOff);
  if (_view.DayBoxChecked(DayBox::ChosenDates)) {
    days.dates = ParseChosenDates(_view.ChosenDatesText()).value_or(std::vector<int32_t>{});
  }
  if (!_view.DayBoxChecked(DayBox::AllYear)) {
    const Season season{_view.SelectedSeasonItem(SeasonBox::FirstMonth) + 1,
                        _view.SelectedSeasonItem(SeasonBox::FirstDay) + 1,
                        _view.SelectedSeasonItem(SeasonBox::LastMonth) + 1,
                        _view.SelectedSeasonItem(SeasonBox::LastDay) + 1};
    if (IsValidSeasonDay(season.firstMonth, season.firstDay) && IsValidSeasonDay(season.lastMonth, season.lastDay)) {
      days.season = season;
    }
  }
  return days;
}

// All year shows the whole year in the disabled boxes, ready to be narrowed.
void TaskEditor::ShowDays(const TaskDays& days) {
  for (int i = 0; i < 7; ++i) _view.SetDayBoxChecked(kWeekdayBoxes[i], days.PlaysOnWeekday(i));
  _view.SetDayBoxChecked(DayBox::SkipDaysOff, days.skipDaysOff);
  _view.SetDayBoxChecked(DayBox::AllYear, !days.season);
  const Season season = days.season.value_or(Season{});
  _view.SelectSeasonItem(SeasonBox::FirstMonth, season.firstMonth - 1);
  FillSeasonDays(SeasonBox::FirstMonth, season.firstDay);
  _view.SelectSeasonItem(SeasonBox::LastMonth, season.lastMonth - 1);
  FillSeasonDays(SeasonBox::LastMonth, season.lastDay);
  _view.SetDayBoxChecked(DayBox::ChosenDates, days.HasChosenDates());
  _view.SetChosenDatesText(ChosenDatesText(days.dates));
  EnableDayBoxes(days.HasChosenDates(), !days.season);
}

std::string TaskEditor::TimeText(TimeBox hourBox, TimeBox minuteBox) {
  return _view.SelectedTimeText(hourBox) + ":" + _view.SelectedTimeText(minuteBox);
}

void TaskEditor::AttachZoneChoice(ZoneChoiceView& view, std::function<Zones()> knownZones) {
  _zoneChoice = &view;
  _knownZones = std::move(knownZones);
  ShowZones({});
}

void TaskEditor::OnZonesChanged() {
  if (!_zoneChoice) return;
  ShowZones(ZonesInEditor().value_or(TaskZones{}));
}

// Only 本机 is stored as no zones, so such a row stays as rows were before.
std::optional<TaskZones> TaskEditor::ZonesInEditor() {
  if (!_zoneChoice) return std::nullopt;
  TaskZones zones;
  for (size_t i = 0; i < _choiceNumbers.size(); ++i) {
    if (_zoneChoice->ZoneChoiceChosen(static_cast<int32_t>(i))) zones.push_back(_choiceNumbers[i]);
  }
  if (zones.empty()) return std::nullopt;
  std::sort(zones.begin(), zones.end());
  if (NetworkZones(zones).empty()) zones.clear();
  return zones;
}

void TaskEditor::ShowZones(const TaskZones& zones) {
  if (!_zoneChoice) return;
  const TaskZones shown = zones.empty() ? TaskZones{0} : zones;
  ZoneChoices choices = MakeZoneChoices(_knownZones ? _knownZones() : Zones{}, shown);
  _zoneChoice->ShowZoneChoices(choices.items);
  _choiceNumbers = std::move(choices.numbers);
  for (size_t i = 0; i < _choiceNumbers.size(); ++i) {
    if (std::find(shown.begin(), shown.end(), _choiceNumbers[i]) != shown.end()) {
      _zoneChoice->SetZoneChoiceChosen(static_cast<int32_t>(i), true);
    }
  }
}

}  // namespace qom
