#include "program/exit_confirmation.h"

#include "common/gbk_literals.h"
#include "tasks/task.h"

namespace qom {
namespace {

// The scheduler's rule: a row rings when its flag is set.
bool AnyTaskEnabled(const TaskTable& table) {
  for (int32_t row = 0; row < table.RowCount(); ++row) {
    if (FlagRings(table.EnabledFlag(row))) return true;
  }
  return false;
}

}  // namespace

bool ConfirmExit(const TaskTable& table, WindowPrompts& prompts) {
  if (!AnyTaskEnabled(table)) return true;
  return prompts.ShowMessageBox(kExitQuestion, kExitQuestionTitle, MessageBoxKind::YesNoWarning) ==
         MessageBoxAnswer::Yes;
}

}  // namespace qom
