#include "app/app_win.h"

#include <commctrl.h>

#include "program/exit_confirmation.h"
#include "program/editor_status.h"
#include "program/start_at_boot.h"
#include "common/gbk_literals.h"
#include "common/text.h"
#include "app/month_calendar_marks_win.h"
#include "program/calendar_warning.h"
#include "audio/acm_decoder_win.h"
#include "audio/gapless_decoder.h"
#include "audio/session_volume_win.h"
#include "common/com_thread_win.h"
#include "stream/winsock_sender_win.h"
#include "tasks/music_path.h"

namespace qom {

App::App(HINSTANCE instance, const Clock& clock, AppServices services, std::string runDirectory,
         std::string exePath)
    : _instance(instance),
      _clock(clock),
      _services(services),
      _paths(DataPaths::For(runDirectory)),
      _exePath(std::move(exePath)),
      _audible(_services.endpoint),
      _playback(_services.player, _audible),
      _log([this] { _window.WakeForLog(); }),
      _logFiles(_files, _clock, _paths.logFolder),
      _storePorts(_window, [this] { SyncStartAtBoot(); }),
      _editorView(_window),
      _settingsView(_window),
      _prompts(_window),
      _openDialog(_window),
      _menuView(_window),
      _trayView(_window),
      _pump(_window),
      _editor(_table, _editorView, _prompts, _files, _log, _clock),
      _import(_editorView, _openDialog, _prompts, _files, _paths.runDirectory, _clock),
      _menu(_table, _menuView, _editor, _menuPlayer, _services.volume,
            static_cast<uint32_t>(GetCurrentProcessId()), _prompts, _files, _paths.runDirectory, _log,
            _clock),
      _trayMenu(_trayView, _menuPlayer, _services.volume, static_cast<uint32_t>(GetCurrentProcessId())),
      _cleanup(_table, _files, _paths.runDirectory, _pump, _prompts),
      _saveDialog(_window),
      _calendarView(_window),
      _calendar(_startFiles, _log, _clock, _paths.calendarFile),
      _calendarPage(_calendar, _calendarView, _openDialog, _saveDialog, _prompts, _files),
      _tableTransfer(_table, _openDialog, _saveDialog, _prompts, _files, _paths.runDirectory, _log, _clock),
      _saves(std::make_unique<TableSaveQueue>(TableSaveOf(Stores()), TableSaveFailureOf(Stores()))) {}

App::~App() {
  if (_trueTime) _trueTime->Stop();
  if (_services.trueClock) _services.trueClock->SetCorrectionListener({});
  // Normally stopped with the window; never leave the thread running.
  if (_scheduler) _scheduler->Stop();
  _playback.SetEndListener(nullptr);
  _menuPlayer.SetZones(nullptr);  // the zones go before the menus
  _log.RecordInFiles(nullptr);
}

bool App::Start(int show) {
  _window.AttachLog(&_log);
  _window.AttachTray(_services.trayIcon ? _services.trayIcon : &_shellTray);
  // The calendar is read and the table's files loaded while the window is made.
  _startFiles.ReadAhead({_paths.calendarFile});
  _tableLoad = std::async(std::launch::async,
                          [this] { return LoadTableFiles(_startFiles, _paths, _clock, &_fileMemory); });
  return _window.Create(_instance, *this, show);
}

ProgramStores App::Stores() {
  return {_storePorts, _table, _startFiles, _log, _clock, _paths, _storeState, &_calendar, _saves.get(), &_fileMemory};
}

void App::OnMainWindowCreated() {
  _view = std::make_unique<TaskListView>(_window.Control(ControlId::TaskList), _table);
  _view->Configure();
  _view->SetFlagChangedByUser([this](int32_t) { OnTaskFlagChangedByUser(); });
  MarkMonthCalendarDays(_window.Control(ControlId::MonthCalendar), &_noBellMarks);
  _editor.FillSeasonBoxes();
  _calendarView.FillChoices();
  StartLogFiles();
  _schedule.SetBuiltListener([this] { FollowScheduleBuilt(); });
  _table.SetCommitListener([this](const TableChanges& changes) { OnTableCommitted(changes); });
  RunStartupSequence(Stores(), &_tableLoad);
  _startFiles.DropUnread();
  _tableLoaded = true;
  _calendarPage.Show();
  RefreshCalendarWarning();
  _zoneView.FillChoices();
  _zonePage.Load();
  _view->SetKnownZones(_zonePage.CurrentZones());
  _editor.AttachZoneChoice(_zoneChoiceView, [this] { return _zonePage.CurrentZones(); });
  UpdatePowerOffCopy();
  UpdateUnmuteCopy();
  // Music that ended by itself puts the system volume back.
  _playback.SetEndListener([this] { _window.PostToUiThread([this] { _playback.Poll(); }); });
  _powerOffWarning.SetOwner(_instance, _window.Handle());
  _powerOffWarning.SetHandlers([this] { _powerOffCountdown.PowerOffNow(); },
                               [this] { _powerOffCountdown.CancelThisPowerOff(); });
  UpdatePowerOffWarning();
  // The kept offset before the first wake-up, which reads the true clock.
  StartTrueTime();
  // Before the scheduler, whose wake-ups ask it whether it counts down.
  StartNextBellWatch();
  // After the table is loaded: the first wake-up handles the current minute.
  StartScheduler();
  UpdateTrayTip();
}

void App::StartTrueTime() {
  if (!_services.trueClock) return;
  _trueTime = std::make_unique<TrueTime>(_window, *_services.trueClock, _files, _log, _paths.checkBoxFile,
                                         [this] { SaveCheckBoxes(Stores()); });
  _trueTime->Start();
}

void App::StartNextBellWatch() {
  _nextBell = std::make_unique<NextBellWatch>(
      _window, _clock,
      NextBellInputs{.snapshot = [this] { return _schedule.Current(); },
                     .calendar = [this]() -> const CalendarIndex& { return CalendarForNextBell(); },
                     .powerOffMinute =
                         [this] {
                           return PowerOffMinuteOfDay(_powerOff.Enabled(), _powerOff.HourText(), _powerOff.MinuteText());
                         },
                     .wakeSettingChanged = [this] { SaveCheckBoxes(Stores()); },
                     .textChanged = [this](const std::string&) { UpdateTrayTip(); }},
      _wakeTimer);
  _nextBell->Attach();
}

// Before the first line of the start-up: the folder, then the days past
// keeping go, then every line is kept.
void App::StartLogFiles() {
  _files.MakeFolder(_paths.logFolder);
  RemoveExpiredLogFiles(_files, _paths.logFolder, DateOf(_clock.Now()));
  _log.RecordInFiles(&_logFiles);
}

// The scheduler sees a commit at once: the slot builds the snapshot of the
// new rows on its own thread, and the scheduler's next minute waits for it.
// The view follows at once too. Commits in a row (ticks clicked quickly)
// post one message, which queues one save of the newest rows; the next
// bell follows each build. The commands only change the table; none of
// them saves.
void App::OnTableCommitted(const TableChanges& changes) {
  if (_view) _view->FollowCommit(changes);
  PublishSchedule();
  if (_tableLoaded) _saveWanted = true;
  if (_schedulePending) return;
  _schedulePending = true;
  // Without the message (a full queue) the save is not left behind.
  const bool posted = _window.PostToUiThread([this] {
    if (_schedulePending) FollowTable();
  });
  if (!posted) FollowTable();
}

void App::FollowTable() {
  _schedulePending = false;
  if (_saveWanted) {
    _saveWanted = false;
    SaveTaskTables(Stores());
  }
}

void App::PublishSchedule() { _schedule.BuildFrom(_table.SharedRows()); }

// After a build the line finds the next bell from it; while a newer one
// is built, that one's turn comes.
void App::FollowScheduleBuilt() {
  _window.PostToUiThread([this] {
    if (!_schedule.Building()) RefreshNextBell();
  });
}

void App::StartScheduler() {
  // The first minute already sees the table as loaded.
  PublishSchedule();
  if (!_services.waiter) _ownWaiter = std::make_unique<WaitableTimerSecondWaiter>(_clock);
  _zoneBell = std::make_unique<NetworkZoneBell>(NetworkZoneBellParts{
      .files = _files,
      .zoneFile = _paths.zoneFile,
      .decoders = TrimmedDecoderFactory(AcmDecoderFactory(), kAcmDecoderDelay),
      .musicPathFor =
          [library = _paths.soundLibrary, &files = _files](const std::string& stored) {
            return ResolveMusicPath(stored, library, [&files](const std::string& path) { return files.Exists(path); });
          },
      .streamClock = _trueStreamClock,
      .newSender = [] { return std::make_unique<WinsockDatagramSender>(); },
      .newWaiter = [this] { return std::make_unique<TimerStreamWaiter>(_streamClock); },
      .log = _log,
      .logClock = _clock});
  _menuPlayer.SetZones(_zoneBell.get());
  _scheduler = std::make_unique<Scheduler>(SchedulerParts{
      .takeSnapshot = [this] { return _schedule.Current(); },
      .minuteCheck = {.powerOff = _powerOff,
                      .power = _services.power,
                      .player = _playback,
                      .volume = _services.volume,
                      .log = _log,
                      .clock = _clock,
                      .ownProcessId = static_cast<uint32_t>(GetCurrentProcessId()),
                      .musicPathFor =
                          [library = _paths.soundLibrary, &files = _files](const std::string& stored) {
                            return ResolveMusicPath(stored, library,
                                                    [&files](const std::string& path) { return files.Exists(path); });
                          },
                      .audible = &_audible,
                      .zones = _zoneBell.get()},
      .waiter = _services.waiter ? *_services.waiter : *_ownWaiter,
      .onThreadStart = &InitializeComForThisThread,
      .onThreadEnd = &UninitializeComForThisThread,
      .takeCalendar = [this] { return _calendar.Index(); },
      .armLeadSeconds = kArmLeadSeconds,
      .prepareSound = &PrepareAudioDevices,
      .afterWakeUp = [this](const LocalTime& now) { AfterSchedulerWakeUp(now); },
      .secondsCounted = [this](const LocalTime& now) { return SecondsCountAt(now); }});
  // A true-time correction moves the seconds the scheduler sleeps to.
  if (_services.trueClock) _services.trueClock->SetCorrectionListener([this] { _scheduler->WakeUp(); });
  StartScheduling(Stores(), [this] { return _scheduler->Start(); }, _prompts);
}

void App::OnMainWindowDestroying() {
  if (_trueTime) _trueTime->Stop();
  if (_services.trueClock) _services.trueClock->SetCorrectionListener({});
  // The scheduler reads the table and writes the log: it ends first.
  if (_scheduler) _scheduler->Stop();
  _schedule.SetBuiltListener({});
  _schedule.Stop();
  RunShutdownSequence(Stores());
}

void App::OnTabChangedByUser() { _editor.PrefillNewTask(); }

void App::OnTaskMenuRequested() { _menu.ShowTaskMenu(); }

void App::OnTaskMenuCommand(int itemId) { _menu.RunMenuCommand(itemId); }

// The save is queued before the notice, which reads the rows themselves
// rather than wait for the snapshot of a large table.
void App::OnAddSaveClicked() {
  const int32_t row = _editor.SaveTask();
  if (row == -1) return;
  if (_schedulePending) FollowTable();
  ReportSameMinuteStart(*_table.SharedRows(), row, _prompts);
}

// The dialog took the focus; it comes back to the button, for the keyboard.
void App::OnSetMusicClicked() {
  _import.ImportMusic();
  _window.FocusControl(ControlId::SetMusicButton);
}

void App::OnVolumeSliderMoved() { _editor.UpdateVolumeLabel(); }

void App::OnCleanUpClicked() { _cleanup.CleanSoundLibrary(); }

// A change of the user's reaches the disk at once, so a crash or a power
// cut does not lose it (nor leave the logon task without its ticked box).
void App::OnStartAtBootClicked() {
  SyncStartAtBoot();
  SaveCheckBoxes(Stores());
}

void App::OnPowerOffSettingChanged() {
  UpdatePowerOffCopy();
  SaveCheckBoxes(Stores());
  UpdatePowerOffWarning();  // a countdown for a time no longer set closes now
  RefreshNextBell();
}

PowerOffPlan App::ShownPowerOffPlan() {
  return {_settingsView.SettingBoxChecked(SettingBox::PowerOff), _settingsView.PowerOffHourText(),
          _settingsView.PowerOffMinuteText()};
}

void App::UpdatePowerOffCopy() {
  PowerOffPlan plan = ShownPowerOffPlan();
  _powerOff.Set(plan.enabled, std::move(plan.hourText), std::move(plan.minuteText), ShownWorkdaysOnly());
}

bool App::ShownWorkdaysOnly() {
  return _settingsView.SettingBoxChecked(SettingBox::WorkdaysOnly);
}

// A countdown for a time no longer shown, or for a day the box of workdays
// rules out, closes.
void App::UpdatePowerOffWarning() {
  if (_window.Closing()) return;
  const std::shared_ptr<const CalendarIndex> calendar = _calendar.Index();
  _powerOffCountdown.Update(ShownPowerOffPlan(), ShownWorkdaysOnly(), calendar.get());
  _warningShows = _powerOffCountdown.Showing();
}

// The tick is a committed change of the table, which saves it.
void App::OnTaskFlagChangedByUser() {}

bool App::OnCloseRequested() { return ConfirmExit(_table, _prompts); }

void App::OnTaskMenuKey() { _menu.ShowTaskMenuAtRow(); }

void App::OnDeleteTaskKey() { _menu.DeleteTaskByKey(); }

void App::OnTrayMenuCommand(int itemId) { _trayMenu.RunTrayCommand(itemId); }

void App::UpdateTrayTip() { _window.SetTrayTip(TrayTipText()); }

// The next bell's line; the window title while there is none.
std::string App::TrayTipText() const {
  const std::string line = _nextBell ? _nextBell->PlainText() : std::string();
  return line.empty() ? std::string(kMainWindowTitle) : line;
}

void App::OnAllYearClicked() { _editor.OnAllYearClicked(); }

void App::OnSeasonMonthChanged(bool firstMonth) {
  _editor.OnSeasonMonthChanged(firstMonth ? SeasonBox::FirstMonth : SeasonBox::LastMonth);
}

void App::OnChosenDatesClicked(bool addDate) {
  if (addDate) {
    _editor.AddPickedDate();
  } else {
    _editor.OnChosenDatesClicked();
  }
}

void App::OnTaskTableFileClicked(bool exportTable) {
  if (exportTable) {
    _tableTransfer.ExportTable();
  } else {
    _tableTransfer.ImportTable();
  }
}

void App::OnCalendarButtonClicked(int controlId) {
  switch (static_cast<ControlId>(controlId)) {
    case ControlId::AddEntryButton: _calendarPage.AddEntry(); break;
    case ControlId::DeleteEntryButton: _calendarPage.DeleteSelectedEntry(); break;
    case ControlId::ImportCalendarButton: _calendarPage.ImportCalendar(); break;
    case ControlId::ExportCalendarButton: _calendarPage.ExportCalendar(); break;
    default: break;
  }
  RefreshNextBell();
  _calendarWarningDay = {};
  RefreshCalendarWarning();
}

void App::OnCalendarEntrySelected() { _calendarPage.EntrySelected(); }

void App::OnCalendarKindChanged() { _calendarPage.KindChanged(); }

// Worked out again when the calendar changed or the day did.
void App::RefreshCalendarWarning() {
  const CivilDate today = DateOf(_clock.Now());
  if (today == _calendarWarningDay) return;
  _calendarWarningDay = today;
  _calendarWarning.Show(CalendarWarningText(_calendar.File().Entries(), today));
}

void App::OnUnmuteSettingChanged() {
  UpdateUnmuteCopy();
  SaveCheckBoxes(Stores());
}

void App::UpdateUnmuteCopy() {
  _audible.SetEnabled(_settingsView.SettingBoxChecked(SettingBox::Unmute));
}

// Nothing is posted in a second in which nothing counts: the warning's
// minute is not near (by the scheduler's copy of the setting) and the next
// bell is an hour or more away.
void App::AfterSchedulerWakeUp(const LocalTime& now) {
  // The calendar's line is worked out again once a day.
  const int32_t day = DayNumber(DateOf(now));
  if (_calendarCheckedDay.exchange(day) != day) _window.PostToUiThread([this] { RefreshCalendarWarning(); });
  if (!SecondsCountAt(now) || _secondTickPosted.exchange(true)) return;
  if (!_window.PostToUiThread([this] { OnSecondTick(); })) _secondTickPosted = false;
}

bool App::SecondsCountAt(const LocalTime& now) {
  return _warningShows || (_nextBell && _nextBell->CountsDownAt(now)) ||
         DecidePowerOffWarning(now, {_powerOff.Enabled(), _powerOff.HourText(), _powerOff.MinuteText()}, std::nullopt)
             .show;
}

// Left to the window's other handlers too.
// On the UI thread: the power-off countdown shows, counts or closes; the
// next bell's line counts down.
void App::OnSecondTick() {
  _secondTickPosted = false;
  UpdatePowerOffWarning();
  if (_nextBell) _nextBell->Tick();
}

void App::SyncStartAtBoot() {
  qom::SyncStartAtBoot(_settingsView.SettingBoxChecked(SettingBox::StartAtBoot), _startupRegistration, _exePath,
                       _paths.runDirectory);
}

void App::OnZoneCommand(int controlId) {
  switch (static_cast<ControlId>(controlId)) {
    case ControlId::ZoneList: _zonePage.OnZoneSelected(); break;
    case ControlId::AddZoneButton: _zonePage.AddZone(); break;
    case ControlId::ChangeZoneButton: _zonePage.ChangeSelectedZone(); break;
    case ControlId::DeleteZoneButton: _zonePage.DeleteSelectedZone(); break;
    case ControlId::TestZoneButton: _zonePage.TestSelectedZone(); break;
    default: break;
  }
}

void App::OnZonesChanged() {
  if (_view) _view->SetKnownZones(_zonePage.CurrentZones());
  _editor.OnZonesChanged();
}

// The zone numbers the tasks name, so that a new zone does not take one.
std::vector<int> App::ZoneNumbersTasksUse() const {
  std::vector<int> numbers;
  for (const TaskRow& row : *_table.SharedRows()) numbers.insert(numbers.end(), row.zones.begin(), row.zones.end());
  return numbers;
}

// The window's events that reach the task list's view, the calendar and
// the true time: each from the moment the start-up has made its receiver.

LRESULT App::OnTaskListNotify(const NMHDR& header) { return _view ? _view->OnNotify(header) : 0; }

void App::OnDpiChanged(int dpi) {
  if (!_view) return;
  _view->ApplyDpi(dpi);
  _calendarWarning.Relayout();
}

std::vector<uint32_t> App::BoldDays(int year, int month, int count) {
  if (!_view) return {};
  return DayOffMasks(*_calendar.Index(), year, month, count);
}

void App::OnTimer(uintptr_t timerId) {
  if (_trueTime) _trueTime->OnTimer(timerId);
  if (_nextBell) _nextBell->OnTimer(timerId);
}

// A new clock time or a resume moves the second the scheduler sleeps to.
void App::OnSystemTimeChanged() {
  if (_scheduler) _scheduler->WakeUp();
  if (_trueTime) _trueTime->OnSystemTimeChanged();
}

void App::OnResumedFromSleep() {
  if (_scheduler) _scheduler->WakeUp();
  if (_trueTime) _trueTime->OnResumedFromSleep();
  if (_nextBell) _nextBell->OnResumedFromSleep();
}

void App::OnWakeSettingChanged() {
  if (_nextBell) _nextBell->OnWakeBoxClicked();
}

void App::OnTimeSyncSettingChanged() {
  if (_trueTime) _trueTime->OnBoxClicked();
}

int RunMessageLoop(MainWindow& window) {
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace qom
