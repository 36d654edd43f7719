#include "schedule/own_start.h"

#include "schedule/time_text.h"

namespace qom {
namespace {

constexpr int kMinutesPerDay = 24 * 60;

}  // namespace

std::optional<int> RunLengthMinutes(const TaskRow& row) {
  const std::optional<int> end = TimeTextMinuteOfDay(row.Cell(Column::EndTime));
  if (!end) return std::nullopt;
  const std::optional<int> start = TimeTextMinuteOfDay(row.Cell(Column::StartTime));
  if (!start) return kMinutesPerDay;
  const int length = ((*end - *start) % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay;
  return length == 0 ? kMinutesPerDay : length;
}

OwnStart OwnStartOf(const TaskRow& row, uint64_t playerStart, int64_t startMinute) {
  OwnStart start{row.Cell(Column::TaskId), playerStart, startMinute, std::nullopt};
  if (const std::optional<int> length = RunLengthMinutes(row)) start.endMinute = startMinute + *length;
  return start;
}

bool EndsRunOf(const OwnStart& start, const TaskRow& row, int64_t endMinute) {
  if (start.taskId != row.Cell(Column::TaskId)) return false;
  const std::optional<int> length = RunLengthMinutes(row);
  return length && start.startMinute < endMinute && start.startMinute >= endMinute - *length;
}

}  // namespace qom
