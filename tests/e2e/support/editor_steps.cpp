/*
 * Makes a task on the Add tab through a QomUser and checks each stage against the window, the log
 * or the sound library. AddTask() runs FillEditor() and then SaveNewTask(), which needs the editor
 * already filled. A failure comes back as a message that names the step, so a caller can assert on
 * it directly.
 */
#include "support/editor_steps.h"

#include <cstdlib>

#include "common/gbk_literals.h"
#include "support/host.h"

namespace qom::e2e {

TaskInput TaskBetween(const PlannedMinute& start, const PlannedMinute& end, const std::string& music) {
  return {start.hour, start.minute, end.hour, end.minute, music};
}

std::string Music(const char* name) { return MusicFolder() + "\\" + name; }

testing::AssertionResult FillEditor(QomUser& user, const TaskInput& task, std::string* libraryPath) {
  user.ClickTab(kAddTab);
  if (user.CurrentTab() != kAddTab) return testing::AssertionFailure() << "the Add tab did not open";
  const struct {
    ControlId box;
    const char* what;
    int value;
  } times[] = {{ControlId::StartHourBox, "the start hour", task.startHour},
               {ControlId::StartMinuteBox, "the start minute", task.startMinute},
               {ControlId::EndHourBox, "the end hour", task.endHour},
               {ControlId::EndMinuteBox, "the end minute", task.endMinute}};
  // Stops at the first box that does not show the wanted value, and reports what it shows instead.
  for (const auto& time : times) {
    if (!user.PickItem(time.box, time.value)) {
      return testing::AssertionFailure() << "could not pick " << time.value << " in " << time.what << ", it shows "
                                         << user.Text(time.box);
    }
  }
  if (task.music.empty()) return testing::AssertionSuccess();

  // Taken before the import, since the new file is found by comparing the two lists.
  const std::vector<std::string> before = user.LibraryFiles();
  if (!user.ImportMusic(task.music)) return testing::AssertionFailure() << "the Open dialog did not take " << task.music;
  // The copy is made after the dialog has closed.
  std::vector<std::string> after;
  // Looks again every 100 ms, for about 5 seconds at most, until the number of files changes.
  for (int wait = 0; wait < 50 && (after = user.LibraryFiles()).size() == before.size(); ++wait) Sleep(100);
  // Checked before the count, so that a message from the program is reported rather than just a
  // missing file.
  if (const DialogWindow box = user.AnyDialog()) {
    return testing::AssertionFailure() << "after the import the program shows \"" << box.title << "\": " << box.text;
  }
  if (after.size() != before.size() + 1) {
    return testing::AssertionFailure() << "the sound library holds " << after.size() << " files after the import, "
                                       << before.size() << " before";
  }
  // With exactly one name more than before, taking out the old names leaves at least one, so
  // front() has something to return.
  for (const std::string& name : before) std::erase(after, name);
  const std::string copy = user.Folder() + "\\QOMdata\\sound\\" + after.front();
  // Until the copy is complete.
  const size_t size = FileBytes(task.music).size();
  for (int wait = 0; wait < 50 && FileBytes(copy).size() != size; ++wait) Sleep(100);
  if (libraryPath) *libraryPath = copy;
  return testing::AssertionSuccess();
}

testing::AssertionResult SaveNewTask(QomUser& user, int expectedId) {
  const std::string message = "    任务新建,任务编号：" + std::to_string(expectedId);
  user.Click(ControlId::AddSaveButton);
  // The line end is part of the search: without it, ID 1 would also be found in the line for ID
  // 12.
  if (!user.WaitForLog(message + "\r\n", 5000)) {
    return testing::AssertionFailure() << "no log line \"" << message << "\"; the log:\n" << user.Log();
  }
  if (user.CurrentTab() != kHomeTab) return testing::AssertionFailure() << "saving did not return to the Home tab";
  return testing::AssertionSuccess();
}

testing::AssertionResult AddTask(QomUser& user, const TaskInput& task, std::string* libraryPath) {
  const testing::AssertionResult filled = FillEditor(user, task, libraryPath);
  // Nothing is saved after a failed fill, and the caller gets the first message.
  if (!filled) return filled;
  // The log names the ID that the Add tab showed.
  return SaveNewTask(user, std::atoi(user.Text(ControlId::TaskIdBox).c_str()));
}

}  // namespace qom::e2e
