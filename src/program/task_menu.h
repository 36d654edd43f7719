// The task list's pop-up menu: edit, test playback and delete of the
// selected task.
#pragma once

#include <cstdint>

#include "audio/music_player.h"
#include "audio/session_volume.h"
#include "common/clock.h"
#include "common/log_sink.h"
#include "program/command_ports.h"
#include "program/task_editor.h"
#include "tasks/task_table.h"

namespace qom {

class TaskMenu {
 public:
  TaskMenu(TaskTable& table, TaskMenuView& menu, TaskEditor& editor, MusicPlayer& player,
           SessionVolume& volume, uint32_t ownProcessId, WindowPrompts& prompts, FileSystem& files,
           std::string runDirectory,
           LogSink& log, const Clock& clock);

  // Right button pressed on a row (the window selects it first), or double
  // click in the task list: pops up the menu beside the pointer when a row
  // is selected, its test item named after what a click on it will do, and
  // runs the chosen item.
  void ShowTaskMenu();
  // The same menu from the keyboard: it opens at the selected row, wherever
  // the pointer is.
  void ShowTaskMenuAtRow();
  // Runs the menu item with this id; other ids do nothing.
  void RunMenuCommand(int itemId);
  // Pauses whatever plays, or plays the selected task's music once.
  void ToggleTestPlayback();
  // Removes the selected task after asking about its music file, which
  // goes only when it is the task's own file of the sound library.
  void DeleteTask();
  // The Delete key on the task list: as DeleteTask, but a task whose music
  // file is missing (so that DeleteTask asks nothing) goes only after the
  // user answered Yes to "确定删除任务ID：N吗？".
  void DeleteTaskByKey();

 private:
  void PopUpAt(ScreenPoint at);
  std::string MusicPathOf(int32_t row);
  bool MayDeleteMusicOf(int32_t row, const std::string& path);
  void LogLine(const std::string& message);

  TaskTable& _table;
  TaskMenuView& _menu;
  TaskEditor& _editor;
  MusicPlayer& _player;
  SessionVolume& _volume;
  uint32_t _ownProcessId;
  WindowPrompts& _prompts;
  FileSystem& _files;
  const std::string _library;
  LogSink& _log;
  const Clock& _clock;
};

}  // namespace qom
