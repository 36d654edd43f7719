#include "schedule/scheduler.h"

#include <string>

#include "common/gbk_literals.h"
#include "common/timestamp.h"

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
  const MinuteCheckContext& context = _parts.minuteCheck;
  const LocalTime now = context.clock.Now();
  const int64_t monotonicMs = context.clock.MonotonicMs();
  const MinuteGateDecision decision = _gate.OnWakeUp(now, monotonicMs);

  if (decision.minutesPassedOver > 0) {
    AppendStampedLine(context.log, context.clock,
                      "    时间跳变，跳过" + std::to_string(decision.minutesPassedOver) + "分钟未检查");
  }
  if (!decision.handleNow) return;

  const TaskRows tasks = _parts.takeSnapshot ? _parts.takeSnapshot() : TaskRows{};
  std::shared_ptr<const CalendarIndex> calendar = _parts.takeCalendar ? _parts.takeCalendar() : nullptr;
  if (!calendar) calendar = std::make_shared<const CalendarIndex>();
  const MinuteDay day{DateOf(now), *calendar};
  RunMinuteCheck(context, tasks, now.hour, now.minute,
                 decision.beginningSeen ? MinuteEntry::AtItsBeginning : MinuteEntry::Late, &day);
}

}  // namespace qom
