// The task table, every fake and every command wired together, as the main
// window wires them, all recording into one journal. Run directory C:\qom,
// sound library C:\qom\QOMdata\sound; the clock reads 2018-05-09 15:30:00.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "fake_window.h"
#include "program/library_cleanup.h"
#include "program/music_import.h"
#include "program/task_editor.h"
#include "program/task_menu.h"
#include "support/call_journal.h"
#include "support/fake_clock.h"
#include "support/fake_log.h"
#include "support/fake_player.h"
#include "support/fake_session_volume.h"
#include "support/memory_file_system.h"
#include "tasks/task_table.h"

namespace qom::fakes {

inline constexpr char kLibrary[] = "C:\\qom\\QOMdata\\sound";
inline constexpr uint32_t kOwnProcessId = 4242;
inline const LocalTime kWorldTime = At(2018, 5, 9, 15, 30);

// The tables' save that the main window makes of each committed change.
inline std::string SaveCall() { return Call("SaveTables"); }

struct TaskFields {
  std::string id, start, end, loops, music, volume;
};

struct CommandWorld {
  explicit CommandWorld(std::string runFolder = "C:\\qom") : runDirectory(std::move(runFolder)) {
    files.AddFolder("C:\\qom");
    files.AddFolder("C:\\qom\\QOMdata");
    files.AddFolder(kLibrary);
    table.SetCommitListener([this](const TableChanges&) {
      if (_settingUp) return;
      ++saves;
      journal.Add(SaveCall());
    });
  }

  // Appends a row with these cells, as the table held it before the test
  // (no save); returns its index.
  int32_t AddRow(const TaskFields& fields) {
    SettingUp settingUp(*this);
    const int32_t row = table.InsertRow();
    table.SetCellText(row, Column::TaskId, fields.id);
    table.SetCellText(row, Column::StartTime, fields.start);
    table.SetCellText(row, Column::EndTime, fields.end);
    table.SetCellText(row, Column::LoopCount, fields.loops);
    table.SetCellText(row, Column::MusicPath, fields.music);
    table.SetCellText(row, Column::Volume, fields.volume);
    return row;
  }
  // A row's flag and days as the table held them before the test.
  void SetFlag(int32_t row, int32_t flag) {
    SettingUp settingUp(*this);
    table.SetEnabledFlag(row, flag);
  }
  void SetDays(int32_t row, const TaskDays& days) {
    SettingUp settingUp(*this);
    table.SetDays(row, days);
  }
  int32_t AddRowWithId(const std::string& id) { return AddRow({id, "8:0", "8:30", "0", "", "100"}); }
  // A file in the sound library; returns its full path.
  std::string AddLibraryFile(const std::string& name) {
    const std::string path = std::string(kLibrary) + "\\" + name;
    files.AddFile(path, Mp3Content(name));
    return path;
  }

  CallJournal journal;
  TaskTable table;
  FakeEditorView view{journal};
  FakePrompts prompts{journal};
  FakeOpenDialog dialog;
  FakeMenuView menu;
  FakePump pump{journal};
  MemoryFileSystem files{journal};
  FakeLog log{journal};
  FakeClock clock{kWorldTime};
  FakePlayer player{journal};
  FakeSessionVolume volume{journal};
  // The table's commits, each of which the main window saves.
  int saves = 0;

  // The folder of the executable, as the commands are given it.
  const std::string runDirectory;
  TaskEditor editor{table, view, prompts, files, log, clock};
  MusicImport import{view, dialog, prompts, files, runDirectory, clock};
  TaskMenu taskMenu{table, menu, editor, player, volume, kOwnProcessId, prompts, files, runDirectory, log, clock};
  LibraryCleanup cleanup{table, files, runDirectory, pump, prompts};

 protected:
  // Changes of the table that set the scene, before what a test does.
  struct SettingUp {
    explicit SettingUp(CommandWorld& world) : _world(world), _was(world._settingUp) { world._settingUp = true; }
    ~SettingUp() { _world._settingUp = _was; }
    CommandWorld& _world;
    bool _was;
  };

 private:
  bool _settingUp = false;
};

}  // namespace qom::fakes
