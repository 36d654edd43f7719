#include "support/editor_steps.h"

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
    const char* box;
    int value;
  } times[] = {{"组合框1时", task.startHour},
               {"组合框1分", task.startMinute},
               {"组合框1时1", task.endHour},
               {"组合框1分1", task.endMinute}};
  for (const auto& time : times) {
    if (!user.PickItem(time.box, time.value)) {
      return testing::AssertionFailure() << "could not pick " << time.value << " in " << time.box << ", it shows "
                                         << user.Text(time.box);
    }
  }
  if (task.music.empty()) return testing::AssertionSuccess();

  const std::vector<std::string> before = user.LibraryFiles();
  if (!user.ImportMusic(task.music)) return testing::AssertionFailure() << "the Open dialog did not take " << task.music;
  std::vector<std::string> after = user.LibraryFiles();
  if (after.size() != before.size() + 1) {
    return testing::AssertionFailure() << "the sound library holds " << after.size() << " files after the import, "
                                       << before.size() << " before";
  }
  for (const std::string& name : before) std::erase(after, name);
  if (libraryPath) *libraryPath = user.Folder() + "\\QOMdata\\sound\\" + after.front();
  return testing::AssertionSuccess();
}

testing::AssertionResult SaveNewTask(QomUser& user, int expectedId) {
  const std::string line = "    任务新建,任务编号：" + std::to_string(expectedId) + "\r\n";
  user.Click("按钮2");
  if (!user.WaitForLog(line, 5000)) return testing::AssertionFailure() << "no log line" << line << "; log:\n" << user.Log();
  if (user.CurrentTab() != kHomeTab) return testing::AssertionFailure() << "saving did not return to the Home tab";
  return testing::AssertionSuccess();
}

testing::AssertionResult AddTask(QomUser& user, const TaskInput& task, std::string* libraryPath) {
  const testing::AssertionResult filled = FillEditor(user, task, libraryPath);
  if (!filled) return filled;
  return SaveNewTask(user, user.Rows().empty() ? 1 : std::stoi(user.Rows().back().cells.at(1)) + 1);
}

}  // namespace qom::e2e
