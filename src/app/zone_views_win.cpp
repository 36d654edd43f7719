/*
 * Reads and writes the zone controls by window messages, looking the control up in the main window
 * on each call, so the controls themselves hold the state. Texts pass through the GBK helpers, and
 * both list boxes are refilled by one function. A refill drops the selection, so a caller that
 * wants one sets it afterwards.
 */
#include "app/zone_views_win.h"

#include "app/win_text_win.h"
#include "common/gbk_win.h"
#include "program/window_design.h"

namespace qom {
namespace {

void FillListBox(HWND list, const std::vector<std::string>& lines) {
  // Drawing is off while the list is emptied and filled, so the lines do not appear one by one.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& line : lines) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WidenGbk(line).c_str()));
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  // Turning drawing back on does not repaint what changed meanwhile; without this the old lines
  // could stay on the screen.
  InvalidateRect(list, nullptr, TRUE);
}

}  // namespace

void ZonePageViewWin::FillChoices() {
  HWND combo = _window.Control(ControlId::ZoneCodecBox);
  // Items are appended without a reset, so a second call would list every item twice.
  for (const char* item : ZoneCodecItems()) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WidenGbk(item).c_str()));
  }
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

void ZonePageViewWin::ShowZones(const std::vector<std::string>& lines) {
  FillListBox(_window.Control(ControlId::ZoneList), lines);
}

int32_t ZonePageViewWin::SelectedZone() {
  const LRESULT selected = SendMessageW(_window.Control(ControlId::ZoneList), LB_GETCURSEL, 0, 0);
  return selected == LB_ERR ? -1 : static_cast<int32_t>(selected);
}

void ZonePageViewWin::SelectZone(int32_t index) {
  // An index of -1 clears the selection, so what SelectedZone gives for none can be passed back
  // here.
  SendMessageW(_window.Control(ControlId::ZoneList), LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::string ZonePageViewWin::ZoneNameText() { return GetWindowTextGbk(_window.Control(ControlId::ZoneNameBox)); }
void ZonePageViewWin::SetZoneNameText(const std::string& text) {
  SetWindowTextGbk(_window.Control(ControlId::ZoneNameBox), text);
}
std::string ZonePageViewWin::ZoneAddressText() { return GetWindowTextGbk(_window.Control(ControlId::ZoneAddressBox)); }
void ZonePageViewWin::SetZoneAddressText(const std::string& text) {
  SetWindowTextGbk(_window.Control(ControlId::ZoneAddressBox), text);
}
std::string ZonePageViewWin::ZonePortText() { return GetWindowTextGbk(_window.Control(ControlId::ZonePortBox)); }
void ZonePageViewWin::SetZonePortText(const std::string& text) {
  SetWindowTextGbk(_window.Control(ControlId::ZonePortBox), text);
}
int32_t ZonePageViewWin::ZoneCodecItem() {
  // With no item selected this is CB_ERR, which is -1.
  return static_cast<int32_t>(SendMessageW(_window.Control(ControlId::ZoneCodecBox), CB_GETCURSEL, 0, 0));
}
void ZonePageViewWin::SelectZoneCodecItem(int32_t item) {
  SendMessageW(_window.Control(ControlId::ZoneCodecBox), CB_SETCURSEL, static_cast<WPARAM>(item), 0);
}
std::string ZonePageViewWin::ZoneTtlText() { return GetWindowTextGbk(_window.Control(ControlId::ZoneTtlBox)); }
void ZonePageViewWin::SetZoneTtlText(const std::string& text) {
  SetWindowTextGbk(_window.Control(ControlId::ZoneTtlBox), text);
}
std::string ZonePageViewWin::ZoneLeadText() { return GetWindowTextGbk(_window.Control(ControlId::ZoneLeadBox)); }
void ZonePageViewWin::SetZoneLeadText(const std::string& text) {
  SetWindowTextGbk(_window.Control(ControlId::ZoneLeadBox), text);
}
bool ZonePageViewWin::ZoneEnabledChecked() {
  return SendMessageW(_window.Control(ControlId::ZoneEnabledBox), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
void ZonePageViewWin::SetZoneEnabledChecked(bool checked) {
  SendMessageW(_window.Control(ControlId::ZoneEnabledBox), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void ZoneChoiceViewWin::ShowZoneChoices(const std::vector<std::string>& items) {
  FillListBox(_window.Control(ControlId::TaskZonesList), items);
}

bool ZoneChoiceViewWin::ZoneChoiceChosen(int32_t item) {
  // LB_GETSEL gives a positive value for a selected item, 0 for an unselected one and LB_ERR (-1)
  // for a bad index, which thus counts as not chosen.
  return SendMessageW(_window.Control(ControlId::TaskZonesList), LB_GETSEL, static_cast<WPARAM>(item), 0) > 0;
}

void ZoneChoiceViewWin::SetZoneChoiceChosen(int32_t item, bool chosen) {
  // Unlike LB_GETSEL, LB_SETSEL takes the state in wParam and the item in lParam; an item of -1
  // would set every line at once.
  SendMessageW(_window.Control(ControlId::TaskZonesList), LB_SETSEL, chosen ? TRUE : FALSE, static_cast<LPARAM>(item));
}

}  // namespace qom
