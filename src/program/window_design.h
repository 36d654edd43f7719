// The main window's design: every control with its name, kind, page,
// position, size and text, in control order. The Windows layer builds the
// window from this table; nothing else creates controls.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "commands/ui_names.h"

namespace qom {

enum class ControlKind { Tab, ListView, Edit, Label, GroupBox, Button, ComboBox, Slider, CheckBox };

enum ControlOption : uint32_t {
  kNoOption = 0,
  kReadOnly = 1u << 0,
  kDisabled = 1u << 1,
  kHidden = 1u << 2,
  kMultiline = 1u << 3,
  kDigitsAndMinus = 1u << 4,  // typed characters other than 0-9 and '-' are dropped
};

struct ControlSpec {
  int id;                   // control identifier, unique in the window
  const char* name;         // design name, GBK
  ControlKind kind;
  int page;                 // tab page 0..2, or -1 for the tab control itself
  const char* parent;       // group box name, or "" for a control on its page
  int x, y, width, height;  // relative to the tab control or the group box
  const char* text;         // design-time text, GBK
  uint32_t options;
};

inline constexpr int kMainWindowWidth = 780;
inline constexpr int kMainWindowHeight = 517;
extern const char* const kMainWindowTitle;

extern const char* const kTabTitles[kTabPageCount];

std::span<const ControlSpec> MainWindowControls();
const ControlSpec* FindControlSpec(std::string_view name);
const ControlSpec* FindControlSpec(int id);

// The task list's pop-up menu: item 3 is the test-playback toggle.
struct MenuItemSpec {
  int id;           // 0 for a separator
  const char* text;
};
std::span<const MenuItemSpec> TaskMenuItems();

// The task list's columns: header and width.
struct ColumnSpec {
  const char* header;
  int width;
};
std::span<const ColumnSpec> TaskListColumns();

}  // namespace qom
