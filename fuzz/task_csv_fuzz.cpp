// fuzz-sources: tasks/task_csv.cpp tasks/task_days.cpp tasks/time_text.cpp common/ini_text.cpp common/gbk_unicode_iconv.cpp common/civil_date.cpp common/text.cpp
// Reads any bytes as a task table's CSV file. Checks that every task of a
// file without a wrong row has times that name a minute and days that hold together, and that
// the tasks written out as a file read back as the same tasks, without an
// error, and write the same file again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tasks/task_csv.h"
#include "tasks/time_text.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const qom::CsvTable table = qom::ReadTaskCsv(bytes);
  // A file with a wrong row imports nothing: the tasks it gave are not used.
  if (!table.errors.empty()) return 0;
  qom::TaskRows rows;
  for (const qom::CsvTask& task : table.tasks) {
    Check(qom::TimeTextMinuteOfDay(task.start).has_value());
    Check(qom::TimeTextMinuteOfDay(task.end).has_value());
    Check(task.flag == 0 || task.flag == 1);
    Check(task.days.weekdays <= qom::kAllWeekdays);
    for (size_t d = 1; d < task.days.dates.size(); ++d) Check(task.days.dates[d - 1] < task.days.dates[d]);
    rows.push_back(qom::TaskRowOfCsv(task, task.id));
  }
  const std::string written = qom::WriteTaskCsv(rows);
  const qom::CsvTable again = qom::ReadTaskCsv(written);
  Check(again.errors.empty());
  Check(again.tasks.size() == table.tasks.size());
  qom::TaskRows rowsAgain;
  for (size_t t = 0; t < again.tasks.size(); ++t) {
    const qom::CsvTask& a = again.tasks[t];
    const qom::CsvTask& b = table.tasks[t];
    Check(a.flag == b.flag && a.id == b.id && a.start == b.start && a.end == b.end && a.loops == b.loops &&
          a.music == b.music && a.volume == b.volume && a.days == b.days);
    rowsAgain.push_back(qom::TaskRowOfCsv(a, a.id));
  }
  Check(qom::WriteTaskCsv(rowsAgain) == written);
  return 0;
}
