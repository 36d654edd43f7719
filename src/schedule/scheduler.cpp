#include "schedule/scheduler.h"

#include <string>

#include "app/timestamp.h"
#include "common/gbk_literals.h"

namespace qom {
namespace {

void RunHook(const std::function<void()>& hook) noexcept {
  try {
    if (hook) hook();
  } catch (...) {
    // A failed hook leaves the thread without it; the broadcasts still run.
  }
}

}  // namespace

bool Scheduler::Start() noexcept {
  if (_thread.joinable()) return true;
  try {
    _thread = std::thread(&Scheduler::Run, this);
  } catch (...) {  // no thread (system_error) or no memory for its start
    return false;
  }
  return true;
}

void Scheduler::Stop() noexcept {
  try {
    _parts.waiter.Stop();
    if (_thread.joinable()) _thread.join();
  } catch (...) {
    // A join that fails (called from the thread itself) leaves it running.
  }
}

void Scheduler::Run() noexcept {
  RunHook(_parts.onThreadStart);
  try {
    while (_parts.waiter.WaitForNextSecond()) {
      try {
        OnWakeUp();
      } catch (...) {
        // This minute is lost (the gate has counted it as handled, so it is
        // not retried and nothing plays twice); the next ones are not.
      }
    }
  } catch (...) {
    // The waiter itself failed: nothing left to wait with.
  }
  RunHook(_parts.onThreadEnd);
}

void Scheduler::OnWakeUp() {
  const LocalTime now = _parts.clock.Now();
  const int64_t monotonicMs = _parts.clock.MonotonicMs();
  const MinuteGateDecision decision = _gate.OnWakeUp(now, monotonicMs);

  if (decision.minutesPassedOver > 0) {
    _parts.log.AppendLog(CurrentTimeStamp(_parts.clock, 3) + "    时间跳变，跳过" +
                         std::to_string(decision.minutesPassedOver) + "分钟未检查\r\n");
  }
  if (!decision.handleNow) return;

  const TaskRows tasks = _parts.takeSnapshot ? _parts.takeSnapshot() : TaskRows{};
  const MinuteCheckContext context{tasks,         _parts.powerOff, _parts.power,
                                   _parts.player, _parts.volume,   _parts.log,
                                   _parts.clock,  _parts.ownProcessId, _parts.musicPathFor};
  RunMinuteCheck(context, now.hour, now.minute,
                 decision.beginningSeen ? MinuteEntry::AtItsBeginning : MinuteEntry::Late);
}

}  // namespace qom
