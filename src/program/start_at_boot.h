// Keeps the start-at-logon registration in line with the start-at-boot box.
#pragma once

#include <string>
#include <string_view>

namespace qom {

// Name of the scheduled task in the root task folder, and of the Run value
// that earlier versions of the program wrote.
inline constexpr char kStartupTaskName[] = "ZIB";

// Where the registration is kept; the Windows layer implements it with the
// Task Scheduler, tests with a fake.
class StartupRegistration {
 public:
  virtual ~StartupRegistration() = default;
  virtual bool TaskExists() = 0;
  virtual bool CreateTask(const std::string& xml) = 0;  // xml: GBK text
  virtual bool DeleteTask() = 0;                        // true when no task is left
  // Deletes the old Run value only where it starts exePath (GBK).
  virtual void DeleteLegacyRunValue(std::string_view exePath) = 0;
};

// Whether a Run value's command line starts exePath: the program path of
// the line, unquoted and without its arguments, names the same file, letter
// case aside. Both texts are GBK.
bool RunValueNamesExecutable(std::string_view commandLine, std::string_view exePath);

// Clear box: delete the task. Ticked: create it when it is missing; an
// existing task is kept as it is.
void SyncStartAtBoot(bool boxTicked, StartupRegistration& registration,
                     std::string_view exePath, std::string_view runDirectory);

}  // namespace qom
