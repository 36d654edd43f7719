#include "commands/task_menu.h"

#include <string>
#include <utility>

#include "commands/library_cleanup.h"
#include "commands/ui_names.h"
#include "common/gbk_literals.h"
#include "common/text.h"

namespace qom {
namespace {

constexpr int32_t kMenuOffset = 3;  // pixels right of and below the pointer
constexpr int32_t kPlaying = 1;

}  // namespace

TaskMenu::TaskMenu(TaskTable& table, TaskMenuView& menu, TaskEditor& editor, MusicPlayer& player,
                   SessionVolume& volume, uint32_t ownProcessId, WindowPrompts& prompts, CommandFiles& files,
                   SaveTables saveTables)
    : _table(table),
      _menu(menu),
      _editor(editor),
      _player(player),
      _volume(volume),
      _ownProcessId(ownProcessId),
      _prompts(prompts),
      _files(files),
      _saveTables(std::move(saveTables)) {}

// The event comes before the list moves its selection, so a right-button
// press on a row while none is selected shows no menu.
void TaskMenu::ShowTaskMenu() {
  if (_table.SelectedRow() == -1) return;
  const ScreenPoint pointer = _menu.PointerPosition();
  RunMenuCommand(_menu.PopUpTaskMenu({pointer.x + kMenuOffset, pointer.y + kMenuOffset}));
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
// caption changes only here and does not follow the player.
void TaskMenu::ToggleTestPlayback() {
  const int32_t row = _table.SelectedRow();
  const std::string path = _table.CellText(row, Column::MusicPath);
  if (_player.GetPlayState() == kPlaying) {
    _player.PauseMusic();
    _volume.SetSessionVolume(_ownProcessId, 1.0f);
    _menu.SetTestMusicCaption(kTestMusicCaption);
    return;
  }
  if (!_files.Exists(path)) return;
  _volume.SetSessionVolume(_ownProcessId, VolumeLevel(_table.CellText(row, Column::Volume)));
  _player.PlayMusic(1, path);
  _menu.SetTestMusicCaption(kStopMusicCaption);
}

// Cancel keeps everything. Otherwise the row goes and the change is saved
// at once, so a crash cannot bring the task back without its music.
void TaskMenu::DeleteTask() {
  const int32_t selected = _table.SelectedRow();
  const std::string path = _table.CellText(selected, Column::MusicPath);
  if (MayDeleteMusicOf(selected, path)) {
    const MessageBoxAnswer answer =
        _prompts.ShowMessageBox("是否删除音乐文件？", "注意：", MessageBoxKind::YesNoCancelQuestion);
    if (answer != MessageBoxAnswer::Yes && answer != MessageBoxAnswer::No) return;
    if (answer == MessageBoxAnswer::Yes) _files.RemoveFile(path);  // a failure goes unreported
  }
  const int32_t rowsBefore = _table.RowCount();
  _table.DeleteRow(_table.SelectedRow());
  if (_table.RowCount() != rowsBefore && _saveTables) _saveTables();
}

// The task file can be edited by anyone who can write to the program's
// folder, and the program runs elevated: a row may only ever cost a file of
// the sound library, and never one that another task still plays.
bool TaskMenu::MayDeleteMusicOf(int32_t row, const std::string& path) {
  if (!_files.Exists(path) || !IsInsideSoundLibrary(path, _files.SoundLibraryFolder())) return false;
  const TaskRows rows = _table.Snapshot();
  for (size_t r = 0; r < rows.size(); ++r) {
    if (static_cast<int32_t>(r) != row && SamePathForWindows(rows[r].Cell(Column::MusicPath), path)) return false;
  }
  return true;
}

}  // namespace qom
