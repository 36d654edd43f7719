#include "commands/start_at_boot.h"

#include "commands/startup_task_xml.h"

namespace qom {

// Runs at start-up after the check boxes are restored, and after every
// click on the box. Nothing is reported: when the program lacks the rights,
// the box still shows the user's choice.
void SyncStartAtBoot(bool boxTicked, StartupRegistration& registration,
                     std::string_view exePath, std::string_view runDirectory) {
  // Windows blocks Run entries of programs that require elevation, so a
  // value left by an earlier version can only fail: it goes in every case.
  registration.DeleteLegacyRunValue();

  if (!boxTicked) {
    registration.DeleteTask();
    return;
  }
  // An existing task is not compared with ours: a copy of the program in
  // another folder keeps its registration until the box is cleared.
  if (registration.TaskExists()) return;

  const std::string xml = StartupTaskXml(exePath, runDirectory);
  if (!xml.empty()) registration.CreateTask(xml);
}

}  // namespace qom
