#include "app/next_bell_watch_win.h"

#include "app/win_text_win.h"
#include "common/gbk_win.h"
#include "schedule/minute_gate.h"

namespace qom {
namespace {

constexpr UINT_PTR kMinuteTimer = 0x4E42;  // the window's timer of the next-bell line
// Just after the first second of a minute: the bell of that minute has then
// passed (see FindNextBell).
constexpr int kMarginMs = 50;

}  // namespace

NextBellWatch::NextBellWatch(MainWindow& window, const Clock& clock, NextBellInputs inputs, WakeTimer& timer)
    : _window(window), _clock(clock), _inputs(std::move(inputs)), _wake(timer) {}

void NextBellWatch::Attach() {
  // Looking ahead through a large table takes a while: the start-up's
  // lines (posted before) reach the log first.
  if (!_window.PostToUiThread([this] { Refresh(); })) Refresh();
}

void NextBellWatch::Refresh(bool again) {
  const LocalTime now = _clock.Now();
  _snapshot = _inputs.snapshot();
  const std::optional<NextBell> bell = FindNextBell(_snapshot->tasks, _inputs.calendar(), now);
  _bell = bell;
  const std::optional<int64_t> msLeft = MsUntilBell(bell, now);
  const int64_t nowMs = LocalMinuteNumber(now) * 60000 + now.second * 1000 + now.millisecond;
  _bellAtMs = msLeft ? nowMs + *msLeft : INT64_MAX;
  const std::string plain = NextBellText(bell, _snapshot->tasks, now);
  ShowLine(now);
  if (plain != _plain) {
    _plain = plain;
    if (_inputs.textChanged) _inputs.textChanged(_plain);
  }
  _wake.Update(WakeTicked(), WakeTimeFor(now, bell, _inputs.powerOffMinute()), again);
  ArmMinuteTimer();
}

void NextBellWatch::Tick() {
  if (_snapshot) ShowLine(_clock.Now());
}

void NextBellWatch::ShowLine(const LocalTime& now) {
  const std::string text = NextBellLine(_bell, _snapshot->tasks, now);
  if (text == _text) return;
  _text = text;
  SetWindowTextGbk(_window.Control(ControlId::NextBellLabel), _text);
}

// Until the first second of the bell's minute has passed: then the minute
// timer finds the next bell.
bool NextBellWatch::CountsDownAt(const LocalTime& now) const {
  const int64_t bellAt = _bellAtMs;
  if (bellAt == INT64_MAX) return false;
  const int64_t nowMs = LocalMinuteNumber(now) * 60000 + now.second * 1000 + now.millisecond;
  return nowMs < bellAt + 1000 && bellAt - nowMs < kNextBellCountdownMs;
}

void NextBellWatch::ArmMinuteTimer() {
  const LocalTime now = _clock.Now();
  const int intoMinuteMs = now.second * 1000 + now.millisecond;
  const int untilMs = (intoMinuteMs < 1000 ? 1000 : 61000) - intoMinuteMs + kMarginMs;
  SetTimer(_window.Handle(), kMinuteTimer, static_cast<UINT>(untilMs), nullptr);
}

bool NextBellWatch::WakeTicked() const {
  return SendMessageW(_window.Control(ControlId::WakeCheckBox), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void NextBellWatch::OnTimer(uintptr_t timerId) {
  if (timerId == kMinuteTimer) Refresh();
}

// After a sleep the timer has fired (or the PC woke otherwise): set it again.
void NextBellWatch::OnResumedFromSleep() { Refresh(true); }

void NextBellWatch::OnWakeBoxClicked() {
  if (_inputs.wakeSettingChanged) _inputs.wakeSettingChanged();
  Refresh();
}

}  // namespace qom
