// The scheduler's last start, as the end of its task and a minute entered
// after it find it: which task it was, the player's number of it, and the
// minutes its run began and ends in. The player holds one start at a time,
// so only the last start can still be sounding: a test playback or another
// task's start since has replaced it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tasks/task.h"

namespace qom {

struct OwnStart {
  std::string taskId;
  uint64_t playerStart = 0;  // the player's number of the start (MusicPlayer::CurrentStart)
  int64_t startMinute = 0;   // LocalMinuteNumber of the minute it started in
  // The minute its run ends, by its row at the start; none when the row
  // names no end minute.
  std::optional<int64_t> endMinute;
  // False for a start on zones alone: its end stops the zones, not the player.
  bool onThisPc = true;
};

// How many minutes a row's run lasts from its start to its end: an end
// before the start is the next day's, an end equal to it a day later.
// None when the end names no minute; a start that names none counts as a
// whole day.
std::optional<int> RunLengthMinutes(const Task& task);

// The start of task in the minute startMinute, as the player numbered it.
OwnStart OwnStartOf(const Task& task, uint64_t playerStart, int64_t startMinute);

// Whether the end of task in the minute endMinute is the end of this start's
// run: the same task, started within the run that ends then.
bool EndsRunOf(const OwnStart& start, const Task& task, int64_t endMinute);

}  // namespace qom
