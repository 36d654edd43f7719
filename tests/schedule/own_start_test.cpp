// How long a task's run lasts and which end belongs to a start: the end of
// the same task within the run that began with the start, by the row as it
// is at its end.
#include "schedule/own_start.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qom {
namespace {

// The task a row of these texts compiles to.
Task Row(std::string id, std::string start, std::string end) {
  TaskRow row;
  row.cells = {"", std::move(id), std::move(start), std::move(end), "0", "a.mp3", "100"};
  return CompileTask(row);
}

constexpr int64_t kDay = 24 * 60;

TEST(RunLengthMinutes, FromTheStartToTheNextEnd) {
  const struct {
    const char* start;
    const char* end;
    std::optional<int> length;
  } cases[] = {
      {"12:00", "12:02", 2},
      {"23:59", "0:01", 2},         // over midnight
      {"12:28", "12:28", 24 * 60},  // the same minute: a whole day
      {"12:20", "12:19", 24 * 60 - 1},
      {"8:00", "", std::nullopt},   // no end: it never ends
      {"x", "8:05", 24 * 60},       // no start minute: as long as it can be
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunLengthMinutes(Row("1", c.start, c.end)), c.length) << c.start << " - " << c.end;
  }
}

TEST(OwnStart, ItsEndIsTheFirstEndAfterItsStart) {
  const int64_t noon = 100 * kDay + 12 * 60;
  EXPECT_EQ(OwnStartOf(Row("1", "12:00", "12:02"), 7, noon).endMinute, noon + 2);
  EXPECT_EQ(OwnStartOf(Row("1", "12:00", "11:00"), 7, noon).endMinute, noon + 23 * 60);
  EXPECT_EQ(OwnStartOf(Row("1", "12:00", ""), 7, noon).endMinute, std::nullopt);
  const OwnStart start = OwnStartOf(Row(" 早操 ", "12:00", "12:02"), 7, noon);
  EXPECT_EQ(start.taskId, " 早操 ");
  EXPECT_EQ(start.playerStart, 7u);
  EXPECT_EQ(start.startMinute, noon);
}

TEST(OwnStart, AnEndBelongsToTheStartOfItsOwnRun) {
  const int64_t noon = 100 * kDay + 12 * 60;
  const OwnStart start = OwnStartOf(Row("1", "12:00", "12:05"), 1, noon);
  const struct {
    const char* what;
    Task row;
    int64_t endMinute;
    bool belongs;
  } cases[] = {
      {"its own end", Row("1", "12:00", "12:05"), noon + 5, true},
      {"another task's end", Row("2", "12:00", "12:05"), noon + 5, false},
      {"the end moved later since", Row("1", "12:00", "12:30"), noon + 30, true},
      {"the same end a day later", Row("1", "12:00", "12:05"), noon + kDay + 5, false},
      {"an end before the start", Row("1", "11:50", "11:55"), noon - 5, false},
      {"the minute of the start itself", Row("1", "12:00", "12:00"), noon, false},
      {"a whole day's run ends a day later", Row("1", "12:00", "12:00"), noon + kDay, true},
      {"a row without an end", Row("1", "12:00", ""), noon + 5, false},
  };
  for (const auto& c : cases) EXPECT_EQ(EndsRunOf(start, c.row, c.endMinute), c.belongs) << c.what;
}

}  // namespace
}  // namespace qom
