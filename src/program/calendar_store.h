// The calendar while the program runs: the file as the calendar tab edits
// it, and the index the scheduler thread reads, rebuilt on every change.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "common/clock.h"
#include "common/file_system.h"
#include "common/log_sink.h"
#include "tasks/calendar.h"

namespace qom {

class CalendarStore {
 public:
  CalendarStore(FileSystem& files, LogSink& log, const Clock& clock, std::string path);

  // Start-up: reads the file. Only a missing file (a first start) gets the
  // official calendar written; one that is there but cannot be read is
  // logged and never replaced in this run.
  void Load();

  const CalendarFile& File() const { return _file; }
  // The clock the store stamps its log lines with.
  const Clock& TimeSource() const { return _clock; }
  // The changed file becomes the calendar and is saved at once; false, with
  // a "保存失败" line, when it could not be (the change still counts in this run).
  bool Change(CalendarFile changed);

  // Any thread: an unchangeable index of the calendar as it is now.
  std::shared_ptr<const CalendarIndex> Index() const;

 private:
  bool Save();
  void Publish();

  FileSystem& _files;
  LogSink& _log;
  const Clock& _clock;
  std::string _path;
  bool _keepFile = false;
  CalendarFile _file;
  mutable std::mutex _mutex;
  std::shared_ptr<const CalendarIndex> _index = std::make_shared<const CalendarIndex>();
};

}  // namespace qom
