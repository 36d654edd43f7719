// Clean-up of the sound library: deletes every library file that no task
// names, and the path rules that keep deletions inside the library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "program/command_ports.h"
#include "tasks/task_table.h"

namespace qom {

// Both texts name the same path once "/" is read as "\", empty and "."
// parts are dropped, ".." parts resolved, trailing dots and blanks of each
// part dropped (Windows ignores them) and ASCII letters folded.
bool SamePathForWindows(std::string_view a, std::string_view b);

// Every row's music path followed by "\r\n", from row 0 on.
std::string MusicPathList(const TaskRows& rows);

struct FolderListing {
  std::vector<std::string> paths;  // folder + "\" + name, in listing order
  bool windowClosing = false;      // the pump saw the window go; the list is cut short
};

class LibraryCleanup {
 public:
  LibraryCleanup(TaskTable& table, FileSystem& files, std::string runDirectory, MessagePump& pump,
                 WindowPrompts& prompts);

  // Button "clean up": deletes the library files that no task names and
  // reports the count. A click while it runs does nothing.
  void CleanSoundLibrary();
  // The files (not folders) of folder matching pattern, pumping the
  // window's messages after each one.
  FolderListing ListFolderFiles(std::string folder, const std::string& pattern);
  bool IsRunning() const { return _running; }

 private:
  TaskTable& _table;
  FileSystem& _files;
  const std::string _library;
  MessagePump& _pump;
  WindowPrompts& _prompts;
  bool _running = false;
};

}  // namespace qom
