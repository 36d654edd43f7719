// What the scheduler reads of the task table: its rows compiled into tasks,
// unchangeable, with an index of the minutes they start and end in. The UI thread
// builds a new one whenever the table changes; the scheduler thread takes
// the current one only for a minute it handles, and looks at no row that
// is not due in it.
#pragma once

#include <cstdint>
#include <memory>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "tasks/task.h"
#include "tasks/task_row.h"

namespace qom {

// Minute of the day (hour * 60 + minute) -> the rows whose time text names
// it (the task's start or end minute), in table order.
class MinuteIndex {
 public:
  static constexpr int kMinutesPerDay = 24 * 60;

  // Reads minute (&Task::startMinute or &Task::endMinute) of every task.
  MinuteIndex(const Tasks& tasks, std::optional<int> Task::*minute);
  MinuteIndex() : MinuteIndex(Tasks{}, &Task::startMinute) {}

  // Empty for an hour or minute no clock shows. Allocates nothing.
  std::span<const uint32_t> RowsAt(int hour, int minute) const;

 private:
  // _rows[_first[m] .. _first[m + 1]) are the rows of minute m.
  std::vector<uint32_t> _first;
  std::vector<uint32_t> _rows;
};

struct ScheduleSnapshot {
  // One task per row of the table, in its order; starts and ends name rows
  // by their index in tasks.
  Tasks tasks;
  MinuteIndex starts;
  MinuteIndex ends;
};

std::shared_ptr<const ScheduleSnapshot> MakeScheduleSnapshot(std::shared_ptr<const TaskRows> rows);
std::shared_ptr<const ScheduleSnapshot> MakeScheduleSnapshot(TaskRows rows);

// Hands the latest snapshot from the thread that builds it to the one that
// reads it. Never empty: it starts with a snapshot of no rows. The table's
// changes are built on the slot's own thread (the newest rows only, when
// they come faster than a build); until the newest is built, a reader
// waits for it, so the scheduler never plans a minute from a table older
// than the last change, and the thread that changed the table does not
// wait for the build.
class ScheduleSnapshotSlot {
 public:
  ScheduleSnapshotSlot() : _current(MakeScheduleSnapshot(TaskRows{})) {}
  ScheduleSnapshotSlot(const ScheduleSnapshotSlot&) = delete;
  ScheduleSnapshotSlot& operator=(const ScheduleSnapshotSlot&) = delete;
  ~ScheduleSnapshotSlot() { Stop(); }

  // In place of every snapshot given or asked for before.
  void Publish(std::shared_ptr<const ScheduleSnapshot> snapshot);
  // Builds the snapshot of these rows on the slot's thread; returns at once.
  void BuildFrom(std::shared_ptr<const TaskRows> rows);
  // Told on the slot's thread after each build that became current, under
  // the slot's lock (it may post, not call the slot).
  void SetBuiltListener(std::function<void()> built);
  // The newest snapshot; waits while the newest rows are built.
  std::shared_ptr<const ScheduleSnapshot> Current() const;
  // Whether newer rows than the current snapshot's wait or are built.
  bool Building() const;
  // Builds what waits, then ends the thread; later rows are built on the
  // caller's thread.
  void Stop();

 private:
  void Run();

  mutable std::mutex _mutex;
  mutable std::condition_variable _changed;
  std::shared_ptr<const ScheduleSnapshot> _current;
  std::shared_ptr<const TaskRows> _waiting;
  uint64_t _asked = 0;    // numbers each Publish and BuildFrom
  uint64_t _settled = 0;  // the number of the newest that is current, or dropped for a newer one
  bool _stopping = false;
  std::function<void()> _built;
  std::thread _thread;  // made at the first build
};

}  // namespace qom
