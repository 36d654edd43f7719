#include "app/app_win.h"

#include <commctrl.h>

#include "commands/exit_confirmation.h"
#include "commands/editor_status.h"
#include "commands/start_at_boot.h"
#include "common/gbk_literals.h"
#include "common/text.h"
#include "audio/session_volume_win.h"
#include "schedule/com_thread_win.h"
#include "tasks/music_path.h"

namespace qom {
namespace {

// A few times a second, so the countdown's seconds follow the clock closely.
constexpr UINT_PTR kTickTimer = 0x5057;
constexpr UINT kTickMs = 250;

}  // namespace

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
      _startupPorts(_window, [this] { SyncStartAtBoot(); }),
      _editorView(_window),
      _settingsView(_window),
      _prompts(_window),
      _openDialog(_window),
      _menuView(_window),
      _trayView(_window),
      _pump(_window),
      _commandFiles(_paths.runDirectory),
      _editor(_table, _editorView, _prompts, _commandFiles, _log, _clock, [this] { SaveTables(); }),
      _import(_editorView, _openDialog, _prompts, _commandFiles, _clock),
      _menu(_table, _menuView, _editor, _playback, _services.volume,
            static_cast<uint32_t>(GetCurrentProcessId()), _prompts, _commandFiles, _log, _clock,
            [this] { SaveTables(); }),
      _trayMenu(_trayView, _playback, _services.volume, static_cast<uint32_t>(GetCurrentProcessId())),
      _cleanup(_table, _commandFiles, _pump, _prompts),
      _saveDialog(_window),
      _calendarView(_window),
      _calendar(_files, _log, _clock, _paths.calendarFile),
      _calendarPage(_calendar, _calendarView, _openDialog, _saveDialog, _prompts, _files) {}

App::~App() {
  // Normally stopped with the window; never leave the thread running.
  if (_scheduler) _scheduler->Stop();
  _log.RecordInFiles(nullptr);
}

bool App::Start(int show) {
  _window.AttachLog(&_log);
  _window.AttachTray(_services.trayIcon ? _services.trayIcon : &_shellTray);
  return _window.Create(_instance, *this, show);
}

StartupContext App::Context() {
  return {_startupPorts, _table, _files, _log, _clock, _paths, _storeState, &_calendar};
}

void App::SaveTables() {
  SaveTaskTables(Context());
  RefreshNextBell();
}

void App::OnMainWindowCreated() {
  _view = std::make_unique<TaskListView>(_window.Control(ControlId::TaskList), _table);
  _view->Configure();
  _view->SetFlagChangedByUser([this](int32_t) { OnTaskFlagChangedByUser(); });
  _window.SetTaskListNotifyHandler([this](const NMHDR& header) { return _view->OnNotify(header); });
  _window.SetDpiChangedHandler([this](int dpi) { _view->ApplyDpi(dpi); });
  _window.SetDayStateSource([this](int year, int month, int count) {
    return DayOffMasks(*_calendar.Index(), year, month, count);
  });
  _editor.FillSeasonBoxes();
  _calendarView.FillChoices();
  StartLogFiles();
  _table.SetChangeListener([this] { OnTableChanged(); });
  RunStartupSequence(Context());
  _calendarPage.Show();
  _zoneView.FillChoices();
  _zonePage.Load();
  _view->SetKnownZones(_zonePage.CurrentZones());
  _editor.AttachZoneChoice(_zoneChoiceView, [this] { return _zonePage.CurrentZones(); });
  UpdatePowerOffCopy();
  UpdateUnmuteCopy();
  _window.AddMessageHandler([this](UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_TIMER || wParam != kTickTimer) return false;
    OnTick();
    result = 0;
    return true;
  });
  _powerOffWarning.SetOwner(_instance, _window.Handle());
  _powerOffWarning.SetHandlers([this] { _powerOffCountdown.PowerOffNow(); },
                               [this] { _powerOffCountdown.CancelThisPowerOff(); });
  SetTimer(_window.Handle(), kTickTimer, kTickMs, nullptr);
  UpdatePowerOffWarning();
  // After the table is loaded: the first wake-up handles the current minute.
  StartScheduler();
  StartNextBellWatch();
  UpdateTrayTip();
}

void App::StartNextBellWatch() {
  _nextBell = std::make_unique<NextBellWatch>(
      _window, _clock,
      NextBellInputs{.rows = [this] { return _table.SharedRows(); },
                     .calendar = [this]() -> const CalendarIndex& { return CalendarForNextBell(); },
                     .powerOffMinute =
                         [this] {
                           return PowerOffMinuteOfDay(_powerOff.Enabled(), _powerOff.HourText(), _powerOff.MinuteText());
                         },
                     .wakeSettingChanged = [this] { SaveCheckBoxes(Context()); },
                     .textChanged = [this](const std::string&) { UpdateTrayTip(); }},
      _wakeTimer);
  _nextBell->Attach();
}

// Before the first line of the start-up: the folder, then the days past
// keeping go, then every line is kept.
void App::StartLogFiles() {
  EnsureDirectory(_paths.logFolder);
  RemoveExpiredLogFiles(_files, _paths.logFolder, DateOf(_clock.Now()));
  _log.RecordInFiles(&_logFiles);
}

// Many changes in a row (an edit's cells, the paths fixed at start-up) post
// one message, and the snapshot is built once for all of them.
void App::OnTableChanged() {
  if (_schedulePending) return;
  _schedulePending = true;
  // Without the message (a full queue) the scheduler is not left behind.
  const bool posted = _window.PostToUiThread([this] {
    if (_schedulePending) PublishSchedule();
  });
  if (!posted) PublishSchedule();
}

void App::PublishSchedule() {
  _schedulePending = false;
  _schedule.Publish(MakeScheduleSnapshot(_table.SharedRows()));
}

void App::StartScheduler() {
  // The first minute already sees the table as loaded.
  PublishSchedule();
  if (!_services.waiter) _ownWaiter = std::make_unique<WaitableTimerSecondWaiter>(_clock);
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
                          [library = _paths.soundLibrary](const std::string& stored) {
                            return ResolveMusicPath(stored, library,
                                                    [](const std::string& path) { return PathExists(path); });
                          },
                      .audible = &_audible},
      .waiter = _services.waiter ? *_services.waiter : *_ownWaiter,
      .onThreadStart = &InitializeComForThisThread,
      .onThreadEnd = &UninitializeComForThisThread,
      .takeCalendar = [this] { return _calendar.Index(); },
      .armLeadSeconds = kArmLeadSeconds,
      .prepareSound = &PrepareAudioDevices});
  StartScheduling(Context(), [this] { return _scheduler->Start(); }, _prompts);
}

void App::OnMainWindowDestroying() {
  // The scheduler reads the table and writes the log: it ends first.
  if (_scheduler) _scheduler->Stop();
  RunShutdownSequence(Context());
}

void App::OnTabChangedByUser() { _editor.PrefillNewTask(); }

void App::OnTaskMenuRequested() { _menu.ShowTaskMenu(); }

void App::OnTaskMenuCommand(int itemId) { _menu.RunMenuCommand(itemId); }

void App::OnAddSaveClicked() {
  const int32_t row = _editor.SaveTask();
  ReportSameMinuteStart(CompileTasks(*_table.SharedRows()), row, _prompts);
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
  SaveCheckBoxes(Context());
}

void App::OnPowerOffSettingChanged() {
  UpdatePowerOffCopy();
  SaveCheckBoxes(Context());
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
}

void App::OnTaskFlagChangedByUser() { _editor.OnTaskFlagChangedByUser(); }

bool App::OnCloseRequested() { return ConfirmExit(_table, _prompts); }

void App::OnTaskMenuKey() { _menu.ShowTaskMenuAtRow(); }

void App::OnDeleteTaskKey() { _menu.DeleteTaskByKey(); }

void App::OnTrayMenuCommand(int itemId) { _trayMenu.RunTrayCommand(itemId); }

void App::UpdateTrayTip() { _window.SetTrayTip(TrayTipText()); }

// The next bell's line; the window title while there is none.
std::string App::TrayTipText() const {
  const std::string line = NextBellLineText();
  return line.empty() ? std::string(kMainWindowTitle) : line;
}

void App::OnAllYearClicked() { _editor.OnAllYearClicked(); }

void App::OnSeasonMonthChanged(bool firstMonth) {
  _editor.OnSeasonMonthChanged(firstMonth ? SeasonBox::FirstMonth : SeasonBox::LastMonth);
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
}

void App::OnUnmuteSettingChanged() {
  UpdateUnmuteCopy();
  SaveCheckBoxes(Context());
}

void App::UpdateUnmuteCopy() {
  _audible.SetEnabled(_settingsView.SettingBoxChecked(SettingBox::Unmute));
}

// On the UI thread: music that ended by itself puts the system volume
// back; the power-off countdown shows, counts or closes.
void App::OnTick() {
  _playback.Poll();
  UpdatePowerOffWarning();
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
