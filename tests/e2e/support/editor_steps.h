// Steps that several scenarios share: a task made on the Add tab the way a
// user makes one, checked at every step against what the window shows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/qom_user.h"
#include "support/wall_clock.h"

namespace qom::e2e {

struct TaskInput {
  int startHour = 0, startMinute = 0;
  int endHour = 0, endMinute = 0;
  std::string music;  // the file picked in the Open dialog; empty: no import
};

TaskInput TaskBetween(const PlannedMinute& start, const PlannedMinute& end, const std::string& music);

// Opens the Add tab, picks the four times and imports the music. On success
// libraryPath is the imported copy in the sound library.
testing::AssertionResult FillEditor(QomUser& user, const TaskInput& task, std::string* libraryPath);

// Presses "添加保存" and checks that the program is back on the Home tab
// with the new task's log line.
testing::AssertionResult SaveNewTask(QomUser& user, int expectedId);

// Both of the above.
testing::AssertionResult AddTask(QomUser& user, const TaskInput& task, std::string* libraryPath);

// The file of the music folder, by its name.
std::string Music(const char* name);

}  // namespace qom::e2e
