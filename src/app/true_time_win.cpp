#include "app/true_time_win.h"

#include "app/win_text_win.h"
#include "timesync/clock_texts.h"
#include "timesync/timesync_state.h"

namespace qom {
namespace {

constexpr UINT_PTR kClockLineTimer = 0x5453;
// The line's offset moves on at the rate, and its age in days: a few seconds do.
constexpr UINT kClockLineMs = 5000;

}  // namespace

TrueTime::TrueTime(MainWindow& window, TrueClock& clock, FileSystem& files, LogSink& log, std::string iniPath,
                   std::function<void()> settingChanged)
    : _window(window),
      _clock(clock),
      _files(files),
      _log(log),
      _iniPath(std::move(iniPath)),
      _settingChanged(std::move(settingChanged)) {}

TrueTime::~TrueTime() { Stop(); }

void TrueTime::Start() {
  _sync = std::make_unique<TimeSync>(
      TimeSyncParts{_network, _utc, _clock.Pc(), _clock, _log, [this](int ms) { return _thread.Pause(ms); },
                    // The UI thread saves every file of the data folder.
                    [this](const TimeSyncState& state) {
                      _window.PostToUiThread([this, state] {
                        SaveTimeSyncState(_files, _iniPath, state);
                        UpdateLine();
                      });
                    }},
      LoadTimeSyncState(_files, _iniPath));
  _sync->SetServers(LoadTimeServers(_files, _iniPath));
  ApplyBoxes();
  _thread.Start(*_sync);
  SetTimer(_window.Handle(), kClockLineTimer, kClockLineMs, nullptr);
}

void TrueTime::Stop() { _thread.Stop(); }

bool TrueTime::BoxTicked(ControlId id) const {
  return SendMessageW(_window.Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TrueTime::ApplyBoxes() {
  const bool on = BoxTicked(ControlId::AutoTimeSyncCheckBox);
  _sync->SetAdjustPcClock(BoxTicked(ControlId::SetPcClockCheckBox));
  _sync->SetActive(on);
  _thread.SetEnabled(on);
  UpdateLine();
}

void TrueTime::UpdateLine() {
  if (!_sync) return;
  const std::string line = BoxTicked(ControlId::AutoTimeSyncCheckBox) ? ClockLineText(_sync->Status()) : std::string();
  if (_lineShown && line == _line) return;
  _line = line;
  _lineShown = true;
  SetWindowTextGbk(_window.Control(ControlId::ClockLabel), _line);
}

void TrueTime::OnTimer(uintptr_t timerId) {
  if (timerId == kClockLineTimer) UpdateLine();
}

// Also after the program set the clock itself: measured anew either way.
void TrueTime::OnSystemTimeChanged() {
  _sync->OnSystemTimeChanged();
  _thread.Wake();
}

void TrueTime::OnResumedFromSleep() {
  _sync->RequestSync();
  _thread.Wake();
}

void TrueTime::OnBoxClicked() {
  ApplyBoxes();
  if (_settingChanged) _settingChanged();
}

}  // namespace qom
