// The check-box settings file: each check box of the window under its
// control name, "真" when ticked and "假" when clear; and, in a section of
// its own, the hour and minute of the timed power-off.
#pragma once

#include <optional>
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

// The hour and minute that the power-off combo boxes show; none where no
// item is selected.
struct PowerOffTime {
  std::optional<int> hour;
  std::optional<int> minute;
};

// Writes the boxes in control order, then the power-off hour and minute that
// are given, in one replacement of the file; with nothing to write the file
// is left alone.
bool SaveCheckBoxSettings(FileSystem& fs, const std::string& path,
                          const std::vector<CheckBoxState>& boxes, const PowerOffTime& powerOffTime = {});

// Per name, in the same order: an empty value (or none) leaves the box as
// designed, exactly "假" clears it, anything else ticks it. A file that is
// there but cannot be read leaves every box as designed; read, when given,
// tells whether the file was read, missing or unreadable.
std::vector<CheckBoxChange> LoadCheckBoxSettings(FileSystem& fs, const std::string& path,
                                                 const std::vector<std::string>& names, FileRead* read = nullptr);

// The saved power-off hour (0-23) and minute (0-59); none for a value that
// is missing or is not such a number in decimal.
PowerOffTime LoadPowerOffTime(FileSystem& fs, const std::string& path);

}  // namespace qom
