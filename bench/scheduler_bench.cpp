// How soon after second 0 the scheduler asks the player to start (the call
// to a fake PlayMusic, not the sound: that is the onset benchmark's), what
// a due minute among 100,000 tasks costs, and what the idle scheduler costs
// with 100,000 tasks loaded. The real scheduler thread and the steady-clock
// waiter run against the system clock; for the delay figures the clock is
// moved on whole seconds to second 57 after every start, so a minute
// boundary comes every three seconds. Prints figures; asserts nothing.
//
//   scheduler_bench [boundaries=20] [idle seconds=60]
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "schedule/power_off_setting.h"
#include "schedule/scheduler.h"
#include "tasks/time_text.h"
#include "schedule/steady_second_waiter.h"
#include "tasks/task_table.h"
#include "support/call_journal.h"
#include "support/fake_log.h"
#include "support/fake_player.h"
#include "support/fake_power_control.h"
#include "support/fake_session_volume.h"

namespace qom {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// The system clock (as UTC, which serves as local time here) moved on by a
// whole number of seconds.
class OffsetSystemClock : public Clock {
 public:
  LocalTime Now() const override {
    const int64_t ms = NowMicros() / 1000;
    int64_t days = ms / 86400000;
    const int64_t rest = ms % 86400000;
    LocalTime t;
    CivilFromDays(days, t);
    t.hour = static_cast<int>(rest / 3600000);
    t.minute = static_cast<int>(rest / 60000 % 60);
    t.second = static_cast<int>(rest / 1000 % 60);
    t.millisecond = static_cast<int>(rest % 1000);
    return t;
  }
  int64_t MonotonicMs() const override {
    return duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  int64_t NowMicros() const {
    return duration_cast<microseconds>(std::chrono::system_clock::now().time_since_epoch()).count() +
           _offsetSeconds.load() * 1000000;
  }
  void MoveOn(int64_t seconds) { _offsetSeconds += seconds; }

 private:
  static void CivilFromDays(int64_t z, LocalTime& t) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
  }

  std::atomic<int64_t> _offsetSeconds{0};
};

// The fake player that also notes how far into its minute each start came
// (read first, so the fake's own bookkeeping is not measured).
class TimingPlayer : public fakes::FakePlayer {
 public:
  TimingPlayer(fakes::CallJournal& journal, const OffsetSystemClock& clock)
      : FakePlayer(journal), _clock(clock) {}
  PlayResult PlayMusic(int32_t loopCount, const std::string& path) override {
    const int64_t intoMinute = _clock.NowMicros() % 60000000;
    const PlayResult result = FakePlayer::PlayMusic(loopCount, path);
    {
      std::lock_guard lock(_mutex);
      _starts.push_back(intoMinute);
    }
    _started.notify_all();
    return result;
  }

  // Waits for the next start; its distance into the minute in microseconds.
  bool WaitForStart(int64_t& intoMinute) {
    std::unique_lock lock(_mutex);
    if (!_started.wait_for(lock, std::chrono::seconds(10), [this] { return !_starts.empty(); })) {
      return false;
    }
    intoMinute = _starts.front();
    _starts.erase(_starts.begin());
    return true;
  }

 private:
  const OffsetSystemClock& _clock;
  std::mutex _mutex;
  std::condition_variable _started;
  std::vector<int64_t> _starts;
};

class CountingWaiter : public SecondWaiter {
 public:
  explicit CountingWaiter(SecondWaiter& inner) : _inner(inner) {}
  bool WaitForNextSecond() override {
    ++wakeUps;
    return _inner.WaitForNextSecond();
  }
  bool WaitUntil(const LocalTime& due) override {
    ++wakeUps;
    return _inner.WaitUntil(due);
  }
  void WakeEarly() override { _inner.WakeEarly(); }
  void Stop() override { _inner.Stop(); }
  std::atomic<int> wakeUps{0};

 private:
  SecondWaiter& _inner;
};

// A task for every minute of the day, as a large table would have.
TaskRows EveryMinuteOfTheDay() {
  TaskRows rows;
  for (int hour = 0; hour < 24; ++hour) {
    for (int minute = 0; minute < 60; ++minute) {
      TaskRow row;
      row.cells = {"", std::to_string(rows.size() + 1),
                   std::to_string(hour) + ":" + std::to_string(minute), "", "1", "bench.mp3", "80"};
      row.stateImage = StateImageForFlag(1);
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

double Percentile(std::vector<double> values, double fraction);

// count tasks, all of them ticked, their starts and ends spread over the
// minutes of hour only; row i starts at minute i % 60.
TaskRows LargeTable(int count, int hour) {
  TaskRows rows(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    TaskRow& row = rows[static_cast<size_t>(i)];
    row.cells = {"", std::to_string(i + 1), std::to_string(hour) + ":" + std::to_string(i % 60),
                 std::to_string(hour) + ":" + std::to_string((i + 7) % 60), "1", "bench.mp3", "80"};
    row.stateImage = StateImageForFlag(1);
  }
  return rows;
}

// One minute check among 100,000 tasks, from the snapshot as the scheduler
// holds it: a minute with nothing due, and a minute in which one task ends
// and one starts. Beside it the cost of building the snapshot (on the
// snapshot slot's thread, after each change of the table), of the table's
// change with and without a copy of its rows, and of the full scan that the
// index saves.
void MeasureDueMinute() {
  fakes::CallJournal calls;
  fakes::FakePlayer player(calls);
  fakes::FakeSessionVolume volume(calls);
  fakes::FakePowerControl power(calls);
  fakes::FakeLog log(calls);
  PowerOffSettingCopy powerOff;
  OffsetSystemClock clock;
  const MinuteCheckContext context{
      .powerOff = powerOff, .power = power, .player = player, .volume = volume, .log = log, .clock = clock};
  // Tasks 1..100,000 at 10:00 to 10:59 except one that starts at 8:00 and
  // one that ends then.
  TaskRows rows = LargeTable(100000, 10);
  rows[50000].Cell(Column::StartTime) = "8:00";
  rows[70000].Cell(Column::EndTime) = "8:00";
  using Clock = std::chrono::steady_clock;
  auto msSince = [](Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
  };

  // As the snapshot slot's thread does after a change: the index over the
  // table's own rows, which the table's next change copies only while
  // another thread still holds them (a build or a save under way).
  TaskTable table;
  table.ReplaceAll(rows);
  const auto built = Clock::now();
  const auto snapshot = MakeScheduleSnapshot(table.SharedRows());
  const double buildMs = msSince(built);
  double copyMs = 0, inPlaceMs = 0;
  {
    const auto held = table.SharedRows();
    const auto copied = Clock::now();
    table.SetCellText(0, Column::TaskId, "1");
    copyMs = msSince(copied);
  }
  {
    const auto changed = Clock::now();
    table.SetCellText(0, Column::TaskId, "2");
    inPlaceMs = msSince(changed);
  }
  // What the UI thread spends to hand a change to the slot, and how long a
  // reader then waits for the build on the slot's thread.
  ScheduleSnapshotSlot slot;
  const auto handed = Clock::now();
  slot.BuildFrom(table.SharedRows());
  const double handMs = msSince(handed);
  slot.Current();
  const double slotMs = msSince(handed);

  constexpr int kRounds = 200;
  auto minuteCheckMs = [&](int hour, int minute) {
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
      const auto from = Clock::now();
      MinuteMemory memory;
      RunMinuteCheck(context, memory, *snapshot, hour, minute);
      times.push_back(msSince(from));
      calls.Clear();
    }
    return Percentile(times, 0.5);
  };
  const double idleMinuteMs = minuteCheckMs(9, 0);
  const double dueMinuteMs = minuteCheckMs(8, 0);

  const auto scanned = Clock::now();
  int matching = 0;
  for (const TaskRow& row : rows) {
    matching += TimeTextMatches(row.Cell(Column::StartTime), 8, 0) + TimeTextMatches(row.Cell(Column::EndTime), 8, 0);
  }
  const double scanMs = msSince(scanned);

  std::printf("minute check among 100,000 tasks (median of %d): nothing due %.4f ms, one end and one start "
              "%.4f ms\n",
              kRounds, idleMinuteMs, dueMinuteMs);
  std::printf("  snapshot and index built from the table's rows (the slot's thread, per change of the table): %.1f ms; "
              "the table's change while another thread holds its rows (a copy): %.1f ms, while none does: %.3f ms; "
              "a change handed to the slot: %.3f ms on the UI thread, %.1f ms until a reader has its snapshot; a full "
              "scan of every time text, as the index spares each minute: %.1f ms (%d due)\n",
              buildMs, copyMs, inPlaceMs, handMs, slotMs, scanMs, matching);
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const size_t index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

void MeasureStartDelays(int boundaries) {
  OffsetSystemClock clock;
  fakes::CallJournal calls;
  TimingPlayer player(calls, clock);
  fakes::FakeSessionVolume volume(calls);
  fakes::FakePowerControl power(calls);
  fakes::FakeLog log(calls);
  PowerOffSettingCopy powerOff;
  SteadySecondWaiter waiter(clock);
  const auto tasks = MakeScheduleSnapshot(EveryMinuteOfTheDay());

  clock.MoveOn(57 - clock.Now().second);
  Scheduler scheduler({.takeSnapshot = [&] { return tasks; },
                       .minuteCheck = {.powerOff = powerOff,
                                       .power = power,
                                       .player = player,
                                       .volume = volume,
                                       .log = log,
                                       .clock = clock},
                       .waiter = waiter});
  if (!scheduler.Start()) {
    std::printf("scheduler thread did not start\n");
    return;
  }

  std::vector<double> delaysMs;
  int64_t intoMinute = 0;
  // The first start is the start-up minute, handled at once wherever it is.
  if (!player.WaitForStart(intoMinute)) return;
  while (static_cast<int>(delaysMs.size()) < boundaries) {
    clock.MoveOn(57 - clock.Now().second);
    scheduler.WakeUp();  // as the program does after a change of the clock
    if (!player.WaitForStart(intoMinute)) {
      std::printf("no start within 10 s of a boundary\n");
      break;
    }
    delaysMs.push_back(static_cast<double>(intoMinute) / 1000.0);
  }
  scheduler.Stop();
  if (delaysMs.empty()) return;

  std::printf("delay from second 0 to the scheduler's PlayMusic call (fake player) over %zu minute boundaries "
              "(1440-row table):\n",
              delaysMs.size());
  std::printf("  median %.3f ms, 95th percentile %.3f ms, max %.3f ms\n",
              Percentile(delaysMs, 0.5), Percentile(delaysMs, 0.95),
              *std::max_element(delaysMs.begin(), delaysMs.end()));
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void MeasureIdleCpu(int seconds) {
  OffsetSystemClock clock;
  fakes::CallJournal calls;
  fakes::FakeSessionVolume volume(calls);
  fakes::FakePowerControl power(calls);
  fakes::FakeLog log(calls);
  PowerOffSettingCopy powerOff;
  TimingPlayer player(calls, clock);
  SteadySecondWaiter steady(clock);
  CountingWaiter waiter(steady);
  // None of them due while it is measured: this hour's minutes are not used.
  const auto tasks = MakeScheduleSnapshot(LargeTable(100000, (clock.Now().hour + 12) % 24));

  Scheduler scheduler({.takeSnapshot = [&] { return tasks; },
                       .minuteCheck = {.powerOff = powerOff,
                                       .power = power,
                                       .player = player,
                                       .volume = volume,
                                       .log = log,
                                       .clock = clock},
                       .waiter = waiter});
  const double cpuBefore = CpuSeconds();
  if (!scheduler.Start()) return;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  scheduler.Stop();
  const double cpu = CpuSeconds() - cpuBefore;

  std::printf("idle scheduler, 100,000 tasks none due, over %d s: %d wake-ups, %.3f ms CPU (%.5f %% of one core)\n",
              seconds,
              waiter.wakeUps.load() - 1, cpu * 1000.0, cpu * 100.0 / seconds);
}

}  // namespace
}  // namespace qom

int main(int argc, char** argv) {
  const int boundaries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
  qom::MeasureStartDelays(boundaries);
  qom::MeasureDueMinute();
  qom::MeasureIdleCpu(idleSeconds);
  return 0;
}
