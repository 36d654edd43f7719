// The table's saves, off the thread that changes the table: each runs on
// the queue's own thread from rows that no one changes (the table hands
// them out without a copy). A change while a save runs leaves one more save
// waiting, of the newest rows; an older waiting one is dropped, as the
// newer rows hold its change too. The close waits for the running save and
// then writes once, on the closing thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tasks/table_save.h"
#include "tasks/task_row.h"

namespace qom {

class TableSaveQueue {
 public:
  // Writes the rows by the rules; returns the paths not saved. Runs on the
  // queue's thread, one save at a time, and at the close on the closing one.
  // The queue holds the rows no more: the save lets them go as soon as it
  // has taken what it needs of them.
  using Save = std::function<std::vector<std::string>(std::shared_ptr<const TaskRows> rows, const TableSaveRules& rules)>;
  // Told the paths a save could not write (on the thread that saved).
  using Failed = std::function<void(const std::vector<std::string>& notSaved)>;

  TableSaveQueue(Save save, Failed failed);
  TableSaveQueue(const TableSaveQueue&) = delete;
  TableSaveQueue& operator=(const TableSaveQueue&) = delete;
  // Closes without a last save when Close was not called.
  ~TableSaveQueue();

  // Saves these rows soon: at once when no save runs, else after the
  // running one (in place of any that waits). Returns at once. Nothing
  // after the close.
  void Request(std::shared_ptr<const TaskRows> rows, TableSaveRules rules);
  // Waits for the running save (one that waits is dropped), then saves the
  // rows here, unless they are the rows the last save wrote in full. Later
  // requests are ignored.
  void Close(std::shared_ptr<const TaskRows> rows, TableSaveRules rules);
  // Returns once no save runs or waits (for the window's tests, which read
  // the files a click saved).
  void WaitUntilIdle();
  // Close has been called (it may still wait for the running save).
  bool Closing();

 private:
  struct Job {
    std::shared_ptr<const TaskRows> rows;
    TableSaveRules rules;
  };
  void Run();
  // Outside the lock.
  void RunJob(Job job);
  void StopThread();

  Save _save;
  Failed _failed;
  std::mutex _mutex;
  std::condition_variable _changed;
  std::optional<Job> _waiting;
  bool _running = false;
  bool _stopping = false;
  bool _closed = false;
  // The rows of the last save that wrote everything it was asked to. Not
  // held: rows no one holds may be changed in place by their table, which
  // then hands them out anew (see TaskTable::SharedRows).
  std::weak_ptr<const TaskRows> _lastSaved;
  std::thread _thread;  // made at the first request
};

}  // namespace qom
