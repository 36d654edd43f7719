#include "schedule/schedule_snapshot.h"

#include <optional>


namespace qom {

MinuteIndex::MinuteIndex(const Tasks& tasks, std::optional<int> Task::*minuteOfTask) : _first(kMinutesPerDay + 1, 0) {
  // Counted first, then placed, so each minute's rows lie together in table order.
  std::vector<int> minuteOf(tasks.size(), -1);
  for (size_t r = 0; r < tasks.size(); ++r) {
    const std::optional<int>& minute = tasks[r].*minuteOfTask;
    if (!minute) continue;
    minuteOf[r] = *minute;
    ++_first[static_cast<size_t>(*minute) + 1];
  }
  for (size_t m = 1; m <= kMinutesPerDay; ++m) _first[m] += _first[m - 1];
  _rows.resize(_first[kMinutesPerDay]);
  std::vector<uint32_t> next(_first.begin(), _first.end() - 1);
  for (size_t r = 0; r < tasks.size(); ++r) {
    if (minuteOf[r] < 0) continue;
    _rows[next[static_cast<size_t>(minuteOf[r])]++] = static_cast<uint32_t>(r);
  }
}

std::span<const uint32_t> MinuteIndex::RowsAt(int hour, int minute) const {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return {};
  const size_t m = static_cast<size_t>(hour * 60 + minute);
  return std::span<const uint32_t>(_rows).subspan(_first[m], _first[m + 1] - _first[m]);
}

std::shared_ptr<const ScheduleSnapshot> MakeScheduleSnapshot(std::shared_ptr<const TaskRows> rows) {
  auto snapshot = std::make_shared<ScheduleSnapshot>();
  if (!rows) return snapshot;
  snapshot->tasks = CompileTasks(*rows);
  snapshot->starts = MinuteIndex(snapshot->tasks, &Task::startMinute);
  snapshot->ends = MinuteIndex(snapshot->tasks, &Task::endMinute);
  return snapshot;
}

std::shared_ptr<const ScheduleSnapshot> MakeScheduleSnapshot(TaskRows rows) {
  return MakeScheduleSnapshot(std::make_shared<const TaskRows>(std::move(rows)));
}

void ScheduleSnapshotSlot::Publish(std::shared_ptr<const ScheduleSnapshot> snapshot) {
  if (!snapshot) return;
  std::lock_guard lock(_mutex);
  _current.swap(snapshot);
  _waiting.reset();
  _settled = ++_asked;
  _changed.notify_all();
  // The old one goes with the parameter, after the lock is released.
}

void ScheduleSnapshotSlot::BuildFrom(std::shared_ptr<const TaskRows> rows) {
  if (!rows) return;
  std::unique_lock lock(_mutex);
  if (_stopping) {
    lock.unlock();
    Publish(MakeScheduleSnapshot(std::move(rows)));
    return;
  }
  _waiting = std::move(rows);
  ++_asked;
  if (!_thread.joinable()) _thread = std::thread(&ScheduleSnapshotSlot::Run, this);
  _changed.notify_all();
}

void ScheduleSnapshotSlot::SetBuiltListener(std::function<void()> built) {
  std::lock_guard lock(_mutex);
  _built = std::move(built);
}

std::shared_ptr<const ScheduleSnapshot> ScheduleSnapshotSlot::Current() const {
  std::unique_lock lock(_mutex);
  _changed.wait(lock, [this] { return _settled == _asked; });
  return _current;
}

bool ScheduleSnapshotSlot::Building() const {
  std::lock_guard lock(_mutex);
  return _settled != _asked;
}

void ScheduleSnapshotSlot::Stop() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
    _changed.notify_all();
  }
  if (_thread.joinable()) _thread.join();
}

void ScheduleSnapshotSlot::Run() {
  std::unique_lock lock(_mutex);
  for (;;) {
    _changed.wait(lock, [this] { return _stopping || _waiting; });
    if (!_waiting) return;  // stopping, nothing left to build
    std::shared_ptr<const TaskRows> rows = std::move(_waiting);
    _waiting.reset();
    const uint64_t number = _asked;
    lock.unlock();
    std::shared_ptr<const ScheduleSnapshot> snapshot = MakeScheduleSnapshot(rows);
    rows.reset();  // the table's next change needs no copy of them
    lock.lock();
    // A Publish or newer rows since then settle it; the build is dropped.
    if (_settled >= number) continue;
    _current.swap(snapshot);
    _settled = number;
    // Told before a reader can see the build, so that what the listener
    // posts is on its way once Current returns.
    if (_built) _built();
    _changed.notify_all();
    lock.unlock();
    snapshot.reset();  // the old one, outside the lock
    lock.lock();
  }
}

}  // namespace qom
