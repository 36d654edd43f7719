/*
 * Maps a key stroke and the place of the focus to one command, without keeping state. The first
 * rule that fits wins: an open list, Escape, the page keys, then the keys of the place itself.
 */
#include "program/keyboard_commands.h"

namespace qom {
namespace {

bool Plain(const KeyStroke& stroke) { return !stroke.control && !stroke.shift && !stroke.alt; }

KeyCommand PageCommand(const KeyStroke& stroke) {
  if (!stroke.control || stroke.alt) return KeyCommand::None;
  switch (stroke.key) {
    case Key::Tab: return stroke.shift ? KeyCommand::PreviousPage : KeyCommand::NextPage;
    case Key::PageDown: return stroke.shift ? KeyCommand::None : KeyCommand::NextPage;
    case Key::PageUp: return stroke.shift ? KeyCommand::None : KeyCommand::PreviousPage;
    default: return KeyCommand::None;
  }
}

KeyCommand TaskListCommand(const KeyStroke& stroke) {
  // Shift+F10 opens the menu but F10 alone does not, while the Apps key works with or without
  // Shift.
  const bool shiftOnly = stroke.shift && !stroke.control && !stroke.alt;
  switch (stroke.key) {
    case Key::F10: return shiftOnly ? KeyCommand::OpenTaskMenu : KeyCommand::None;
    case Key::Apps: return Plain(stroke) || shiftOnly ? KeyCommand::OpenTaskMenu : KeyCommand::None;
    case Key::Delete: return Plain(stroke) ? KeyCommand::DeleteTask : KeyCommand::None;
    case Key::Return: return Plain(stroke) ? KeyCommand::EditTask : KeyCommand::None;
    default: return KeyCommand::None;
  }
}

}  // namespace

KeyCommand CommandForKey(const KeyStroke& stroke, KeyPlace place) {
  if (place == KeyPlace::DroppedDownList) return KeyCommand::None;
  if (stroke.key == Key::Escape) return Plain(stroke) ? KeyCommand::CloseWindow : KeyCommand::None;
  if (const KeyCommand page = PageCommand(stroke); page != KeyCommand::None) return page;
  // Returns even for None, so Enter in the list edits a task and cannot reach the save rule below.
  if (place == KeyPlace::TaskList) return TaskListCommand(stroke);
  if (stroke.key == Key::Return && Plain(stroke)) {
    if (place == KeyPlace::AddPage) return KeyCommand::SaveTask;
    if (place == KeyPlace::AddPageButton) return KeyCommand::PressFocusedButton;
  }
  return KeyCommand::None;
}

int PageAfterStep(int page, int step, int pageCount) {
  if (pageCount <= 0) return 0;
  const int next = (page + step) % pageCount;
  // The remainder keeps the sign of page + step: from page 0 of 4, step -1 gives -1, which becomes
  // 3.
  return next < 0 ? next + pageCount : next;
}

}  // namespace qom
