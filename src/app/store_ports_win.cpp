/*
 * Carries values between the main window's controls and the stores by sending messages to the
 * combo and check boxes. FillTimeComboBoxes has to run before a time is selected, because the
 * other time methods use an item's index as the hour or minute itself.
 */
#include "app/store_ports_win.h"

#include "common/file_system_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "common/text.h"

namespace qom {
namespace {

// The range includes last: 23 gives the 24 items 0 to 23. Items are appended without clearing the
// box, so a second call would add them all again.
void FillNumbers(HWND combo, int last) {
  SendMessageW(combo, WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i <= last; ++i) {
    const std::wstring text = WidenGbk(IntToText(i));
    const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // CB_ADDSTRING returns the new item's index, or a negative value on failure, when there is no
    // item to attach the number to.
    if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, at, i);
  }
  SendMessageW(combo, WM_SETREDRAW, TRUE, 0);
}

}  // namespace

void StorePortsWin::FillTimeComboBoxes() {
  constexpr ControlId kHourBoxes[] = {ControlId::StartHourBox, ControlId::EndHourBox, ControlId::PowerOffHourBox};
  constexpr ControlId kMinuteBoxes[] = {ControlId::StartMinuteBox, ControlId::EndMinuteBox,
                                        ControlId::PowerOffMinuteBox};
  for (const ControlId id : kHourBoxes) FillNumbers(_window.Control(id), 23);
  for (const ControlId id : kMinuteBoxes) FillNumbers(_window.Control(id), 59);
  for (const ControlId id : kHourBoxes) SendMessageW(_window.Control(id), CB_SETCURSEL, 0, 0);
  for (const ControlId id : kMinuteBoxes) SendMessageW(_window.Control(id), CB_SETCURSEL, 0, 0);
}

std::vector<CheckBoxState> StorePortsWin::CheckBoxes() {
  std::vector<CheckBoxState> boxes;
  for (const auto& [name, box] : _window.CheckBoxes()) {
    // Anything but BST_CHECKED, an indeterminate box included, is reported as not ticked.
    boxes.push_back({name, SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED});
  }
  return boxes;
}

void StorePortsWin::SetCheckBox(const std::string& name, bool checked) {
  // The box by its name: the settings file names it. BM_SETCHECK sends no
  // click notification.
  SendMessageW(_window.Control(name), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Item i of a time box is the number i.
PowerOffTime StorePortsWin::SelectedPowerOffTime() {
  auto selected = [this](ControlId id) -> std::optional<int> {
    const LRESULT index = SendMessageW(_window.Control(id), CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 when nothing is selected. That must stay apart from index 0, which is
    // a real choice, midnight or the full hour.
    if (index < 0) return std::nullopt;
    return static_cast<int>(index);
  };
  return {selected(ControlId::PowerOffHourBox), selected(ControlId::PowerOffMinuteBox)};
}

// A part without a value leaves its box as it was: hour 7 with no minute moves the hour box alone.
// An index past the last item, such as hour 24, would clear the selection.
void StorePortsWin::SelectPowerOffTime(const PowerOffTime& time) {
  // CB_SETCURSEL sends no selection-change notification.
  if (time.hour) SendMessageW(_window.Control(ControlId::PowerOffHourBox), CB_SETCURSEL, *time.hour, 0);
  if (time.minute) SendMessageW(_window.Control(ControlId::PowerOffMinuteBox), CB_SETCURSEL, *time.minute, 0);
}

}  // namespace qom
