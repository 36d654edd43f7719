// The task table, every fake and every command wired together, as the main
// window wires them. Run directory C:\qom, sound library C:\qom\QOMdata\sound.
#pragma once

#include <cstdint>
#include <string>

#include "commands/library_cleanup.h"
#include "commands/music_import.h"
#include "commands/task_editor.h"
#include "commands/task_menu.h"
#include "fake_files.h"
#include "fake_services.h"
#include "fake_window.h"
#include "journal.h"
#include "tasks/task_table.h"

namespace qom::fakes {

inline constexpr char kLibrary[] = "C:\\qom\\QOMdata\\sound";
inline constexpr uint32_t kOwnProcessId = 4242;

struct TaskFields {
  std::string id, start, end, loops, music, volume;
};

struct CommandWorld {
  CommandWorld() {
    files.AddFolder("C:\\qom");
    files.AddFolder("C:\\qom\\QOMdata");
    files.AddFolder(kLibrary);
  }

  // Appends a row with these cells; returns its index.
  int32_t AddRow(const TaskFields& fields) {
    const int32_t row = table.InsertRow();
    table.SetCellText(row, TaskId, fields.id);
    table.SetCellText(row, StartTime, fields.start);
    table.SetCellText(row, EndTime, fields.end);
    table.SetCellText(row, LoopCount, fields.loops);
    table.SetCellText(row, MusicPath, fields.music);
    table.SetCellText(row, Volume, fields.volume);
    return row;
  }
  int32_t AddRowWithId(const std::string& id) { return AddRow({id, "8:0", "8:30", "0", "", "100"}); }
  // A file in the sound library; returns its full path.
  std::string AddLibraryFile(const std::string& name) {
    const std::string path = std::string(kLibrary) + "\\" + name;
    files.AddFile(path, name);
    return path;
  }

  Journal journal;
  TaskTable table;
  FakeEditorView view{journal};
  FakePrompts prompts{journal};
  FakeOpenDialog dialog;
  FakeMenuView menu;
  FakePump pump{journal};
  FakeFiles files{journal};
  FakeLog log{journal};
  FixedClock clock;
  FakePlayer player{journal};
  FakeVolume volume{journal};
  int saves = 0;
  SaveTables saveTables = [this] {
    ++saves;
    journal.Add("save");
  };

  TaskEditor editor{table, view, prompts, files, log, clock, saveTables};
  MusicImport import{view, dialog, prompts, files, clock};
  TaskMenu taskMenu{table, menu, editor, player, volume, kOwnProcessId, prompts, files, log, clock, saveTables};
  LibraryCleanup cleanup{table, files, pump, prompts};
};

}  // namespace qom::fakes
