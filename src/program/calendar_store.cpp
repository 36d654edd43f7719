/*
 * Keeps the editable calendar file and a shared read-only index built from it. Load and Change set
 * _file first, and Publish then replaces the index. The mutex guards only the index pointer, so
 * other threads must use Index() and stay away from File().
 */
#include "program/calendar_store.h"

#include <utility>

#include "common/gbk_literals.h"
#include "common/timestamp.h"
#include "tasks/official_calendar.h"

namespace qom {

CalendarStore::CalendarStore(FileSystem& files, LogSink& log, const Clock& clock, std::string path)
    : _files(files), _log(log), _clock(clock), _path(std::move(path)) {}

void CalendarStore::Load() {
  std::string bytes;
  const FileRead read = _files.ReadFileBytes(_path, bytes);
  if (read == FileRead::Read) {
    _file = CalendarFile(std::move(bytes));
  } else if (read == FileRead::Missing) {
    _file = OfficialCalendarFile(DateOf(_clock.Now()));
    Save();
  } else {
    // From here on Save skips the write and returns false, also for later changes.
    _keepFile = true;
    AppendStampedLine(_log, _clock, "    读取失败：" + _path);
  }
  Publish();
}

bool CalendarStore::Change(CalendarFile changed) {
  _file = std::move(changed);
  Publish();
  return Save();
}

bool CalendarStore::Save() {
  if (!_keepFile && SaveCalendarFile(_files, _path, _file)) return true;
  AppendStampedLine(_log, _clock, "    保存失败：" + _path);
  return false;
}

void CalendarStore::Publish() {
  // Built before the lock is taken, so readers do not wait for it. A reader still holding the
  // previous index keeps that one alive.
  auto index = std::make_shared<const CalendarIndex>(_file.Entries());
  std::lock_guard lock(_mutex);
  _index = std::move(index);
}

std::shared_ptr<const CalendarIndex> CalendarStore::Index() const {
  std::lock_guard lock(_mutex);
  return _index;
}

}  // namespace qom
