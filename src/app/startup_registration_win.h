// Start at logon as a Task Scheduler task; the caller has COM initialised.
#pragma once

#include "program/start_at_boot.h"

namespace qom {

class TaskSchedulerRegistration final : public StartupRegistration {
 public:
  bool TaskExists() override;
  bool CreateTask(const std::string& xml) override;
  bool DeleteTask() override;
  void DeleteLegacyRunValue(std::string_view exePath) override;
};

}  // namespace qom
