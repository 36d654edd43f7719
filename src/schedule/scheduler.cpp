#include "schedule/scheduler.h"

#include <algorithm>
#include <string>

#include "common/gbk_literals.h"
#include "common/timestamp.h"
#include "tasks/task_zones.h"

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

void Scheduler::WakeUp() noexcept {
  try {
    _parts.waiter.WakeEarly();
  } catch (...) {
    // The planned wake-up still comes, at the next minute at the latest.
  }
}

// The first wake-up comes after the next second; each one after that when
// the one before planned it, or earlier.
void Scheduler::Run() noexcept {
  RunHook(_parts.onThreadStart);
  try {
    std::optional<LocalTime> due;
    while (due ? _parts.waiter.WaitUntil(*due) : _parts.waiter.WaitForNextSecond()) {
      due.reset();  // a failed wake-up: the next second
      try {
        due = OnWakeUp();
      } catch (...) {
        // This minute is lost (the gate has counted it as handled, so it is
        // not retried and nothing plays twice); the next ones are not.
      }
    }
  } catch (...) {
    // The waiter itself failed: nothing left to wait with.
  }
  // An arm left behind would set the volume through this scheduler's parts.
  try {
    if (_armed) DropArm();
  } catch (...) {
  }
  RunHook(_parts.onThreadEnd);
}

LocalTime Scheduler::OnWakeUp() {
  const MinuteCheckContext& context = _parts.minuteCheck;
  const LocalTime now = context.clock.Now();
  const int64_t monotonicMs = context.clock.MonotonicMs();
  const MinuteGateDecision decision = _gate.OnWakeUp(now, monotonicMs);

  if (decision.minutesPassedOver > 0) {
    AppendStampedLine(context.log, context.clock,
                      "    时间跳变，跳过" + std::to_string(decision.minutesPassedOver) + "分钟未检查");
  }
  // The end of the last start may lie among the minutes passed over, or be
  // this minute, whose end pass does not run when it is entered late.
  if (decision.minutesPassedOver > 0 || (decision.handleNow && !decision.beginningSeen)) {
    StopRunEndedSince(context, _memory, LocalMinuteNumber(now));
  }
  std::shared_ptr<const ScheduleSnapshot> taken;
  if (decision.handleNow) {
    taken = HandleMinute(now, decision.beginningSeen ? MinuteEntry::AtItsBeginning : MinuteEntry::Late);
  } else if (_armed && !InLeadBefore(now, _armedFor, _parts.armLeadSeconds)) {
    DropArm();  // the clock left the lead without reaching the minute
  }
  if (std::shared_ptr<const ScheduleSnapshot> forArm = ArmAhead(now)) taken = std::move(forArm);
  if (_parts.afterWakeUp) _parts.afterWakeUp(now);
  const LocalTime due = PlanWakeUp(now, std::move(taken));
  _gate.ExpectNextWakeUpIn(MsBetween(now, due));
  return due;
}

// Whether the next minute has a start to arm is looked up only where the
// answer matters, before its lead, from the snapshot this wake-up took if
// it took one. A change of the table later wakes the thread to look again.
LocalTime Scheduler::PlanWakeUp(const LocalTime& now, std::shared_ptr<const ScheduleSnapshot> taken) const {
  WakeUpNeeds needs;
  needs.secondsCounted = _parts.secondsCounted && _parts.secondsCounted(now);
  needs.armLeadSeconds = _parts.armLeadSeconds;
  const LocalTime next = NextMinuteStart(now);
  if (!needs.secondsCounted && needs.armLeadSeconds > 0 && !InLeadBefore(now, next, needs.armLeadSeconds)) {
    if (!taken) taken = TakeSnapshot();
    needs.nextMinuteArms = PlanFor(*taken, next, *TakeCalendar()).heard.has_value();
  }
  return NextWakeUp(now, needs);
}

// An arm is used only when it is still what the table says now: the task
// may have been edited, unticked or deleted since. Otherwise it is dropped
// before the check, whose starts then open everything themselves. Whatever
// the check did not use is closed after it.
std::shared_ptr<const ScheduleSnapshot> Scheduler::HandleMinute(const LocalTime& now, MinuteEntry entry) {
  const MinuteCheckContext& context = _parts.minuteCheck;
  const std::shared_ptr<const ScheduleSnapshot> snapshot = TakeSnapshot();
  std::shared_ptr<const CalendarIndex> calendar = TakeCalendar();
  LocalTime minuteStart = now;
  minuteStart.second = 0;
  minuteStart.millisecond = 0;
  const MinutePlan plan = PlanFor(*snapshot, minuteStart, *calendar);
  if (_armed && (!SameMinute(_armedFor, now) || !SameHeardMusic(plan.heard, _armed))) DropArm();
  const MinuteDay day{DateOf(now), *calendar};
  RunMinutePlan(context, _memory, *snapshot, plan, now.hour, now.minute, entry, &day);
  if (_armed) DropArm();
  return snapshot;
}

std::shared_ptr<const ScheduleSnapshot> Scheduler::ArmAhead(const LocalTime& now) {
  if (_parts.armLeadSeconds <= 0) return nullptr;
  const LocalTime next = NextMinuteStart(now);
  if (!InLeadBefore(now, next, _parts.armLeadSeconds)) return nullptr;
  if (_armTriedFor && SameMinute(*_armTriedFor, next)) return nullptr;
  _armTriedFor = next;
  if (_armed) DropArm();
  const std::shared_ptr<const ScheduleSnapshot> snapshot = TakeSnapshot();
  const MinutePlan plan = PlanFor(*snapshot, next, *TakeCalendar());
  if (!plan.heard) return snapshot;
  const ArmedStart start = ArmedStartOf(*plan.heard, _parts.minuteCheck.musicPathFor);
  const int32_t startsInMs = (60 - std::min(now.second, 60)) * 1000 - now.millisecond;
  // The arm's thread sets the volume and the unmute before its first
  // sample; the start at the boundary takes them over.
  std::shared_ptr<ArmedSoundSetup> sound = SoundSetupFor(_parts.minuteCheck, start.level);
  _memory.armedSound = sound;
  _memory.armedTaskId = start.taskId;
  _memory.armedPath = start.path;
  // The zones first: their clock is read as they are armed, and the local
  // arm takes a while to open its file and device.
  const Task* heardTask = plan.heard->task < snapshot->tasks.size() ? &snapshot->tasks[plan.heard->task] : nullptr;
  if (ZoneBell* zones = _parts.minuteCheck.zones; zones && heardTask) zones->Arm(*heardTask, startsInMs);
  // A task on zones that leave out this PC's sound card (zone 0) arms nothing here.
  if (!heardTask || RingsOnThisPc(heardTask->zones)) {
    _parts.minuteCheck.player.ArmMusic(start.loopCount, start.path, startsInMs, [sound] { sound->Run(); });
  }
  _armed = plan.heard;
  _armedFor = next;
  // After the arm, whose start is counted from the clock read above.
  if (_parts.prepareSound) _parts.prepareSound();
  return snapshot;
}

// A raise of the system volume made for the dropped start waits for no
// start any more: it goes back once nothing plays.
void Scheduler::DropArm() {
  _armed.reset();
  _parts.minuteCheck.player.DropArmedMusic();
  if (_parts.minuteCheck.zones) _parts.minuteCheck.zones->Drop();
  AudibleBroadcast* audible = _parts.minuteCheck.audible;
  if (_memory.armedSound && _memory.armedSound->Ran() && audible) audible->StartDone();
  _memory.armedSound.reset();
  _memory.armedTaskId.clear();
  _memory.armedPath.clear();
}

std::shared_ptr<const ScheduleSnapshot> Scheduler::TakeSnapshot() const {
  std::shared_ptr<const ScheduleSnapshot> snapshot = _parts.takeSnapshot ? _parts.takeSnapshot() : nullptr;
  return snapshot ? snapshot : std::make_shared<const ScheduleSnapshot>();
}

std::shared_ptr<const CalendarIndex> Scheduler::TakeCalendar() const {
  std::shared_ptr<const CalendarIndex> calendar = _parts.takeCalendar ? _parts.takeCalendar() : nullptr;
  return calendar ? calendar : std::make_shared<const CalendarIndex>();
}

MinutePlan Scheduler::PlanFor(const ScheduleSnapshot& snapshot, const LocalTime& minuteStart,
                              const CalendarIndex& calendar) const {
  if (_parts.dayRuleInsteadOfCalendar) return PlanMinute(snapshot, minuteStart, _parts.dayRuleInsteadOfCalendar);
  const CivilDate date = DateOf(minuteStart);
  return PlanMinute(snapshot, minuteStart, DayRuleFor(date, calendar.Lookup(date)));
}

}  // namespace qom
