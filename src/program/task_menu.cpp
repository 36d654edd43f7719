#include "program/task_menu.h"

#include <string>
#include <utility>

#include "audio/play_failure.h"
#include "audio/stop_music.h"
#include "common/gbk_literals.h"
#include "common/text.h"
#include "common/timestamp.h"
#include "program/library_cleanup.h"
#include "program/ui_names.h"
#include "tasks/music_path.h"

namespace qom {
namespace {

constexpr int32_t kMenuOffset = 3;  // pixels right of and below the pointer
constexpr int32_t kPlaying = 1;

}  // namespace

TaskMenu::TaskMenu(TaskTable& table, TaskMenuView& menu, TaskEditor& editor, MusicPlayer& player,
                   SessionVolume& volume, uint32_t ownProcessId, WindowPrompts& prompts, FileSystem& files,
                   std::string runDirectory,
                   LogSink& log, const Clock& clock)
    : _table(table),
      _menu(menu),
      _editor(editor),
      _player(player),
      _volume(volume),
      _ownProcessId(ownProcessId),
      _prompts(prompts),
      _files(files),
      _library(DataPaths::For(runDirectory).soundLibrary),
      _log(log),
      _clock(clock) {}

// The test item says what a click on it will do now: the player may have
// started, ended or been stopped by the scheduler since the last click.
void TaskMenu::ShowTaskMenu() {
  if (_table.SelectedRow() == -1) return;
  const ScreenPoint pointer = _menu.PointerPosition();
  PopUpAt({pointer.x + kMenuOffset, pointer.y + kMenuOffset});
}

void TaskMenu::ShowTaskMenuAtRow() {
  const int32_t row = _table.SelectedRow();
  if (row == -1) return;
  PopUpAt(_menu.RowPosition(row));
}

void TaskMenu::PopUpAt(ScreenPoint at) {
  _menu.SetTestMusicCaption(_player.GetPlayState() == kPlaying ? kStopMusicCaption : kTestMusicCaption);
  RunMenuCommand(_menu.PopUpTaskMenu(at));
}

void TaskMenu::RunMenuCommand(int itemId) {
  switch (itemId) {
    case kMenuEditTask: _editor.LoadTaskIntoEditor(); break;
    case kMenuTestMusic: ToggleTestPlayback(); break;
    case kMenuDeleteTask: DeleteTask(); break;
    default: break;
  }
}

// Any playback counts, a scheduled one too; only the playing state does,
// so after a playback ended or was paused the selected task plays. The
// caption changes only here and does not follow the player. A file that
// cannot sound is said in a box, as the log says it at a start; a missing
// one leaves what the player holds alone.
void TaskMenu::ToggleTestPlayback() {
  const int32_t row = _table.SelectedRow();
  const std::string path = MusicPathOf(row);
  if (_player.GetPlayState() == kPlaying) {
    StopMusic(_player, _volume, _ownProcessId);
    _menu.SetTestMusicCaption(kTestMusicCaption);
    return;
  }
  PlayOutcome outcome = PlayOutcome::kFileMissing;
  if (_files.Exists(path)) {
    _volume.SetSessionVolume(_ownProcessId, VolumeLevel(_table.CellText(row, Column::Volume)));
    outcome = _player.PlayMusic(1, path).outcome;
  }
  const std::string failure = PlayFailureText(outcome, path);
  if (!failure.empty()) {
    _prompts.ShowMessageBox(failure, "错误：", MessageBoxKind::Error);
    return;
  }
  _menu.SetTestMusicCaption(kStopMusicCaption);
}

// Whenever the file is there the user is asked, and Cancel keeps
// everything. Otherwise the row goes, and its log line with it, as one
// change of the table, which the table's commit saves at once, so a crash
// cannot bring the task back without its music.
void TaskMenu::DeleteTask() {
  const int32_t selected = _table.SelectedRow();
  if (selected == -1) return;
  const std::string taskId = _table.CellText(selected, Column::TaskId);
  const std::string path = MusicPathOf(selected);
  if (_files.Exists(path)) {
    const MessageBoxAnswer answer =
        _prompts.ShowMessageBox("是否删除音乐文件？", "注意：", MessageBoxKind::YesNoCancelQuestion);
    if (answer != MessageBoxAnswer::Yes && answer != MessageBoxAnswer::No) return;
    if (answer == MessageBoxAnswer::Yes) {
      if (MayDeleteMusicOf(selected, path)) {
        _files.RemoveFile(path);  // a failure goes unreported
      } else {
        LogLine("    音乐文件仍被使用或不在音乐库中，未删除：" + path);
      }
    }
  }
  const TaskTable::Batch batch(_table);
  const int32_t rowsBefore = _table.RowCount();
  _table.DeleteRow(_table.SelectedRow());
  if (_table.RowCount() == rowsBefore) return;
  LogLine("    任务删除,任务编号：" + taskId);
}

// The menu's item asks about the music file alone; the key is pressed more
// easily by chance, so where that question would not come the user is
// asked about the task itself first.
void TaskMenu::DeleteTaskByKey() {
  const int32_t selected = _table.SelectedRow();
  if (selected == -1) return;
  if (!_files.Exists(MusicPathOf(selected))) {
    const std::string question = "确定删除任务ID：" + _table.CellText(selected, Column::TaskId) + "吗？";
    if (_prompts.ShowMessageBox(question, "注意：", MessageBoxKind::YesNoWarning) != MessageBoxAnswer::Yes) return;
  }
  DeleteTask();
}

// The stored path, or the same file in this copy's library when the
// program folder was moved or copied since.
std::string TaskMenu::MusicPathOf(int32_t row) {
  return ResolveMusicPath(_table.CellText(row, Column::MusicPath), _library,
                          [this](const std::string& path) { return _files.Exists(path); });
}

// The task file can be edited by anyone who can write to the program's
// folder, and the program runs elevated: a row may only ever cost a file of
// the sound library, and never one that another task still plays, by this
// path or, from a moved or copied folder, by its name.
bool TaskMenu::MayDeleteMusicOf(int32_t row, const std::string& path) {
  if (!IsInsideSoundLibrary(path, _library)) return false;
  const std::shared_ptr<const TaskRows> shared = _table.SharedRows();
  const TaskRows& rows = *shared;
  const std::string_view name = MusicFileName(path);
  for (size_t r = 0; r < rows.size(); ++r) {
    if (static_cast<int32_t>(r) == row) continue;
    const std::string& other = rows[r].Cell(Column::MusicPath);
    if (SamePathForWindows(other, path) || SameFileName(MusicFileName(other), name)) return false;
  }
  return true;
}

void TaskMenu::LogLine(const std::string& message) {
  AppendStampedLine(_log, _clock, message);
}

}  // namespace qom
