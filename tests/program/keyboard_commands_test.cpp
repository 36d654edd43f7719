// The keys of the main window, over a table of strokes and places.
#include "program/keyboard_commands.h"

#include <gtest/gtest.h>

namespace qom {
namespace {

// The three flags after the key stand for Ctrl, Shift and Alt, in that order. CtrlShift is the one
// helper that sets two of them, so the Ctrl+Alt+Tab row below writes its stroke out in full.
constexpr KeyStroke Plain(Key key) { return {key, false, false, false}; }
constexpr KeyStroke Ctrl(Key key) { return {key, true, false, false}; }
constexpr KeyStroke CtrlShift(Key key) { return {key, true, true, false}; }
constexpr KeyStroke Shift(Key key) { return {key, false, true, false}; }
constexpr KeyStroke Alt(Key key) { return {key, false, false, true}; }

using P = KeyPlace;
using C = KeyCommand;

// The same stroke can mean different things by place: plain Enter edits in the task list, saves on
// the Add tab, presses the focused button there, and gives no command elsewhere or in an open
// drop-down list. A modifier the command does not ask for cancels it, as the rows for Shift+Esc,
// Shift+Delete, Alt+Enter and Ctrl+Enter show. The page keys are listed from several places
// because they do not depend on the focus being in the list or on a tab.
TEST(CommandForKey, EachKeyInEachPlace) {
  const struct {
    const char* what;
    KeyStroke stroke;
    KeyPlace place;
    // C::None is an expected result like the others: the stroke has no window command, as with
    // plain Tab, which has to stay free to move the focus.
    KeyCommand command;
  } cases[] = {
      {"Esc closes", Plain(Key::Escape), P::Elsewhere, C::CloseWindow},
      {"Esc in the list closes", Plain(Key::Escape), P::TaskList, C::CloseWindow},
      {"Esc on the Add tab closes", Plain(Key::Escape), P::AddPage, C::CloseWindow},
      {"Ctrl+Esc is the system's", Ctrl(Key::Escape), P::Elsewhere, C::None},
      {"Shift+Esc does nothing", Shift(Key::Escape), P::TaskList, C::None},
      {"an open list takes Esc", Plain(Key::Escape), P::DroppedDownList, C::None},
      {"an open list takes Enter", Plain(Key::Return), P::DroppedDownList, C::None},

      {"Ctrl+Tab", Ctrl(Key::Tab), P::TaskList, C::NextPage},
      {"Ctrl+Shift+Tab", CtrlShift(Key::Tab), P::AddPage, C::PreviousPage},
      {"Ctrl+PgDn", Ctrl(Key::PageDown), P::Elsewhere, C::NextPage},
      {"Ctrl+PgUp", Ctrl(Key::PageUp), P::TaskList, C::PreviousPage},
      {"Tab alone moves the focus", Plain(Key::Tab), P::Elsewhere, C::None},
      {"Shift+Tab moves the focus back", Shift(Key::Tab), P::AddPage, C::None},
      {"PgDn alone scrolls", Plain(Key::PageDown), P::TaskList, C::None},
      {"Ctrl+Alt+Tab is not a page key", {Key::Tab, true, false, true}, P::Elsewhere, C::None},

      {"Shift+F10 in the list", Shift(Key::F10), P::TaskList, C::OpenTaskMenu},
      {"the Menu key in the list", Plain(Key::Apps), P::TaskList, C::OpenTaskMenu},
      {"F10 alone", Plain(Key::F10), P::TaskList, C::None},
      {"Shift+F10 outside the list", Shift(Key::F10), P::Elsewhere, C::None},
      {"the Menu key on the Add tab", Plain(Key::Apps), P::AddPage, C::None},
      {"Delete in the list", Plain(Key::Delete), P::TaskList, C::DeleteTask},
      {"Shift+Delete in the list", Shift(Key::Delete), P::TaskList, C::None},
      {"Delete on the Add tab edits text", Plain(Key::Delete), P::AddPage, C::None},
      {"Enter in the list", Plain(Key::Return), P::TaskList, C::EditTask},
      {"Alt+Enter in the list", Alt(Key::Return), P::TaskList, C::None},

      {"Enter on the Add tab", Plain(Key::Return), P::AddPage, C::SaveTask},
      {"Ctrl+Enter on the Add tab", Ctrl(Key::Return), P::AddPage, C::None},
      {"Enter on a button of the Add tab presses it", Plain(Key::Return), P::AddPageButton, C::PressFocusedButton},
      {"Ctrl+Enter on a button", Ctrl(Key::Return), P::AddPageButton, C::None},
      {"Esc on a button closes", Plain(Key::Escape), P::AddPageButton, C::CloseWindow},
      {"Ctrl+Tab on a button", Ctrl(Key::Tab), P::AddPageButton, C::NextPage},
      {"Delete on a button", Plain(Key::Delete), P::AddPageButton, C::None},
      {"Enter elsewhere", Plain(Key::Return), P::Elsewhere, C::None},
      {"another key", Plain(Key::Other), P::TaskList, C::None},
  };
  // EXPECT_EQ lets the loop run on after a mismatch, so one run reports every wrong row, each by
  // its text.
  for (const auto& c : cases) {
    EXPECT_EQ(CommandForKey(c.stroke, c.place), c.command) << c.what;
  }
}

// Stepping back from page 0 is the delicate case: in C++ (0 - 1) % 3 is -1, not 2, so a bare
// remainder would give an invalid page. With a single page, both directions stay on page 0.
TEST(PageAfterStep, WrapsRoundAtBothEnds) {
  const struct {
    // A row reads as page, step, count, expected: {2, 1, 3, 0} steps forward from the last of
    // three pages to the first.
    int page, step, count, expected;
  } cases[] = {
      {0, 1, 3, 1}, {1, 1, 3, 2}, {2, 1, 3, 0}, {0, -1, 3, 2}, {2, -1, 3, 1},
      {3, 1, 4, 0}, {0, -1, 4, 3}, {1, 1, 4, 2}, {0, 1, 1, 0}, {0, -1, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PageAfterStep(c.page, c.step, c.count), c.expected)
        << c.page << " " << c.step << " of " << c.count;
  }
}

}  // namespace
}  // namespace qom
