#include "tasks/table_save_queue.h"

#include <utility>

namespace qom {

TableSaveQueue::TableSaveQueue(Save save, Failed failed) : _save(std::move(save)), _failed(std::move(failed)) {}

TableSaveQueue::~TableSaveQueue() { StopThread(); }

void TableSaveQueue::Request(std::shared_ptr<const TaskRows> rows, TableSaveRules rules) {
  std::lock_guard lock(_mutex);
  if (_closed || !rows) return;
  _waiting = Job{std::move(rows), rules};
  if (!_thread.joinable()) _thread = std::thread(&TableSaveQueue::Run, this);
  _changed.notify_all();
}

void TableSaveQueue::Close(std::shared_ptr<const TaskRows> rows, TableSaveRules rules) {
  {
    std::lock_guard lock(_mutex);
    if (_closed) return;
    _closed = true;
  }
  StopThread();
  // The rows the last save wrote whole are on the disk already.
  if (rows && rows != _lastSaved.lock()) RunJob({std::move(rows), rules});
}

void TableSaveQueue::WaitUntilIdle() {
  std::unique_lock lock(_mutex);
  _changed.wait(lock, [this] { return !_running && !_waiting; });
}

bool TableSaveQueue::Closing() {
  std::lock_guard lock(_mutex);
  return _closed;
}

void TableSaveQueue::StopThread() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
    _waiting.reset();
    _changed.notify_all();
  }
  if (_thread.joinable()) _thread.join();
}

void TableSaveQueue::Run() {
  std::unique_lock lock(_mutex);
  for (;;) {
    _changed.wait(lock, [this] { return _stopping || _waiting; });
    if (_stopping) return;
    {
      // The rows go before the save counts as over, so that the table's
      // next change finds them held by no one (no copy).
      Job job = std::move(*_waiting);
      _waiting.reset();
      _running = true;
      lock.unlock();
      RunJob(std::move(job));
    }
    lock.lock();
    _running = false;
    _changed.notify_all();
  }
}

void TableSaveQueue::RunJob(Job job) {
  // The rows' identity outlives them here only while their table keeps them.
  const std::weak_ptr<const TaskRows> saving = job.rows;
  const std::vector<std::string> notSaved = _save(std::move(job.rows), job.rules);
  if (!notSaved.empty() && _failed) _failed(notSaved);
  // Read by Close only after this thread ended.
  _lastSaved = notSaved.empty() ? saving : std::weak_ptr<const TaskRows>();
}

}  // namespace qom
