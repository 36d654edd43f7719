// The task editor on the Add tab: prepares a new task, loads a task from the
// list, and saves the editor's fields as a new or an existing task.
#pragma once

#include <cstdint>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/log_sink.h"
#include "program/command_ports.h"
#include "program/zone_choice.h"
#include "tasks/task_days.h"
#include "tasks/task_table.h"

namespace qom {

// A task of loop count 0 plays from its start minute to its end minute;
// an end not after the start is the next day's, the same minute a whole
// day later. Nothing for another loop count or a time of no minute.
std::optional<int> EndlessRunMinutes(const std::string& startText, const std::string& endText,
                                     const std::string& loopCountText);
// A run longer than this is asked about before it is saved.
inline constexpr int kLongRunMinutes = 12 * 60;
// "该任务将连续播放X小时Y分钟，确定保存吗？"
std::string LongRunQuestion(int minutes);

class TaskEditor {
 public:
  TaskEditor(TaskTable& table, EditorView& view, WindowPrompts& prompts, FileSystem& files, LogSink& log,
             const Clock& clock);

  // The volume slider moved: the label shows its position and "%".
  void UpdateVolumeLabel();
  // The user switched tabs: on the Add tab, the editor shows a new task,
  // with the days of the task saved last (every day but days off before
  // the first save).
  void PrefillNewTask();
  // Menu item "edit task": the selected row into the editor, on the Add tab.
  void LoadTaskIntoEditor();
  // Button "add/save": stores the editor as a new task or over the task
  // whose ID it shows and logs it, as one change of the table (which the
  // table's commit takes to the disk). A task that would
  // play without a break for more than 12 hours is saved only after the
  // user answered Yes; otherwise nothing changes, the editor included.
  // Returns the row it stored, -1 when it stored none.
  int32_t SaveTask();
  // Writes columns 1 to 6 of row from the editor and returns to the Home tab.
  void FillTaskRow(int32_t row, int32_t id);

  // Once, before the editor is used: the season boxes' items.
  void FillSeasonBoxes();
  // The user ticked or cleared "全年": the season boxes follow it.
  void OnAllYearClicked();
  // The user chose a season month: its day box offers the days of that month.
  void OnSeasonMonthChanged(SeasonBox monthBox);
  // The user ticked or cleared "指定日期": the boxes it rules follow it.
  void OnChosenDatesClicked();
  // The button beside the date picker: its date joins the chosen dates.
  void AddPickedDate();
  // The days as the day group shows them, and the group showing days.
  TaskDays DaysInEditor();
  void ShowDays(const TaskDays& days);

  // Once, if the window has it: the zone choice, and where the zone file's
  // zones are read from. Without it every task keeps the zones it has.
  void AttachZoneChoice(ZoneChoiceView& view, std::function<Zones()> knownZones);
  // The zone file changed: the choice offers its zones, with what was chosen.
  void OnZonesChanged();
  // The zones as the choice shows them (none chosen: nothing), and the
  // choice showing zones (this PC only for none).
  std::optional<TaskZones> ZonesInEditor();
  void ShowZones(const TaskZones& zones);

 private:
  bool LongRunConfirmed();
  bool ChosenDatesValid();
  void EnableDayBoxes(bool chosenDates, bool allYear);
  void FillSeasonDays(SeasonBox monthBox, int32_t day);
  void SelectTime(TimeBox hourBox, TimeBox minuteBox, const std::string& timeText);
  std::string TimeText(TimeBox hourBox, TimeBox minuteBox);

  TaskTable& _table;
  EditorView& _view;
  WindowPrompts& _prompts;
  FileSystem& _files;
  LogSink& _log;
  const Clock& _clock;
  // The days of the task saved last, which a new task starts from.
  std::optional<TaskDays> _lastSavedDays;
  ZoneChoiceView* _zoneChoice = nullptr;
  std::function<Zones()> _knownZones;
  std::vector<int> _choiceNumbers;  // the zone number of each item shown
};

}  // namespace qom
