#include "app/true_time_win.h"

#include <algorithm>
#include <optional>

#include "app/win_text_win.h"
#include "timesync/clock_texts.h"
#include "timesync/timesync_state.h"

namespace qom {
namespace {

constexpr UINT_PTR kClockLineTimer = 0x5453;
// The line is looked at again when it would read otherwise by itself (its
// offset moves on at the rate, its age in days), at most once a second and
// at least once an hour; a sync updates it as it comes.
constexpr int64_t kClockLineFastestMs = 1000;
constexpr int64_t kClockLineSlowestMs = 3600 * 1000;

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
  const bool shown = BoxTicked(ControlId::AutoTimeSyncCheckBox);
  const ClockStatus status = shown ? _sync->Status() : ClockStatus{};
  const std::optional<int64_t> untilChange = shown ? MsUntilClockLineChanges(status) : std::nullopt;
  if (untilChange) {
    const int64_t ms = std::clamp(*untilChange, kClockLineFastestMs, kClockLineSlowestMs);
    SetTimer(_window.Handle(), kClockLineTimer, static_cast<UINT>(ms), nullptr);
  } else {
    KillTimer(_window.Handle(), kClockLineTimer);
  }
  const std::string line = shown ? ClockLineText(status) : std::string();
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
