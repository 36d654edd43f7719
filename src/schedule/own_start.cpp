/*
 * Derives a run's length from its row, to give a start its end minute and later to match an end to
 * that start.
 */
#include "schedule/own_start.h"

namespace qom {
namespace {

constexpr int kMinutesPerDay = 24 * 60;

}  // namespace

std::optional<int> RunLengthMinutes(const Task& task) {
  const std::optional<int>& end = task.endMinute;
  if (!end) return std::nullopt;
  const std::optional<int>& start = task.startMinute;
  if (!start) return kMinutesPerDay;
  // The remainder keeps the sign of a negative difference, hence the added day: 23:00 to 01:00
  // gives -1320, which becomes 120.
  const int length = ((*end - *start) % kMinutesPerDay + kMinutesPerDay) % kMinutesPerDay;
  return length == 0 ? kMinutesPerDay : length;
}

OwnStart OwnStartOf(const Task& task, uint64_t playerStart, int64_t startMinute) {
  OwnStart start{task.id, playerStart, startMinute, std::nullopt};
  if (const std::optional<int> length = RunLengthMinutes(task)) start.endMinute = startMinute + *length;
  return start;
}

bool EndsRunOf(const OwnStart& start, const Task& task, int64_t endMinute) {
  if (start.taskId != task.id) return false;
  const std::optional<int> length = RunLengthMinutes(task);
  // With a length of 120 and an end in minute 5000, starts from 4880 to 4999 match.
  return length && start.startMinute < endMinute && start.startMinute >= endMinute - *length;
}

}  // namespace qom
