// Whether a close that the user asked for may end the program: while a task
// is enabled, ending it ends the day's bells, so the user is asked first.
#pragma once

#include "common/gbk_literals.h"
#include "program/command_ports.h"
#include "tasks/task_table.h"

namespace qom {

inline constexpr const char* kExitQuestion = "退出后将不再定时广播，确定退出吗？";
inline constexpr const char* kExitQuestionTitle = "注意：";

// True when the program may close: no task is enabled, or the user answered
// Yes. Not for the end of the Windows session, which nobody is asked about.
bool ConfirmExit(const TaskTable& table, WindowPrompts& prompts);

}  // namespace qom
