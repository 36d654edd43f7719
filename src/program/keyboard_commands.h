// What a key does in the main window, wherever the focus is. The Windows
// layer turns a key message into a KeyStroke and the focused control into a
// KeyPlace; a key without a command goes on to the control as usual.
#pragma once

namespace qom {

enum class Key { Escape, Return, Delete, Tab, PageUp, PageDown, F10, Apps, Other };

struct KeyStroke {
  Key key = Key::Other;
  bool control = false;
  bool shift = false;
  bool alt = false;
};

enum class KeyPlace {
  TaskList,          // the task list on the Home tab
  AddPage,           // any control of the Add tab but its push buttons
  AddPageButton,     // a push button of the Add tab (设置音乐, 添加保存)
  DroppedDownList,   // a combo box whose list is open: its keys are its own
  Elsewhere,
};

// PressFocusedButton: Enter presses the push button that has the focus, as
// in a dialog.
enum class KeyCommand {
  None,
  CloseWindow,
  NextPage,
  PreviousPage,
  OpenTaskMenu,
  EditTask,
  DeleteTask,
  SaveTask,
  PressFocusedButton
};

KeyCommand CommandForKey(const KeyStroke& stroke, KeyPlace place);

// The page step pages on from page, round the pages at either end.
int PageAfterStep(int page, int step, int pageCount);

}  // namespace qom
