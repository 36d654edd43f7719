// The check-box settings file: each check box of the window under its
// control name, "真" when ticked and "假" when clear.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"

namespace qom {

struct CheckBoxState {
  std::string name;  // the control name, the key in the file
  bool checked = false;
};

// What loading does to one check box.
enum class CheckBoxChange { LeaveAsIs, Clear, Tick };

// Whether a control name is one of the "|"-separated names of the skip list,
// compared byte for byte.
bool IsInSkipList(std::string_view name, std::string_view skipList);

// Writes the boxes in control order, leaving out those in the skip list, in
// one replacement of the file.
bool SaveCheckBoxSettings(FileSystem& fs, const std::string& path,
                          const std::vector<CheckBoxState>& boxes, std::string_view skipList);

// Per name, in the same order: an empty value (or none) leaves the box as
// designed, exactly "假" clears it, anything else ticks it. A file that is
// there but cannot be read leaves every box as designed; read, when given,
// tells whether the file was read, missing or unreadable.
std::vector<CheckBoxChange> LoadCheckBoxSettings(FileSystem& fs, const std::string& path,
                                                 const std::vector<std::string>& names, FileRead* read = nullptr);

struct CheckBoxSettingsPath {
  std::string path;
  std::string folderToMake;  // empty when the given path is used
};

// An empty path stands for "data\setsoft.ini" in the run directory, whose
// folder "data" the caller makes first when it is not an existing folder.
CheckBoxSettingsPath ResolveCheckBoxSettingsPath(const std::string& path,
                                                 const std::string& runDirectory);

}  // namespace qom
