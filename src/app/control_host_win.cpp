#include "app/control_host_win.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <utility>

#include "app/control_subclasses_win.h"
#include "app/dpi_win.h"
#include "app/group_box_paint_win.h"
#include "common/gbk_win.h"
#include "program/dpi_scale.h"
#include "program/main_window_events.h"

namespace qom {
namespace {

constexpr int kTabItemLength = 72;  // along the left edge, at 96 DPI
constexpr int kTabItemThickness = 24;

struct ControlClass {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};

ControlClass ClassFor(const ControlSpec& spec) {
  switch (spec.kind) {
    case ControlKind::Tab:
      return {WC_TABCONTROLW, WS_CLIPSIBLINGS | TCS_VERTICAL | TCS_MULTILINE | TCS_OWNERDRAWFIXED | TCS_FIXEDWIDTH | TCS_FOCUSNEVER, 0};
    case ControlKind::ListView:
      return {WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA, WS_EX_CLIENTEDGE};
    case ControlKind::Edit: {
      DWORD style = WS_TABSTOP | ES_AUTOHSCROLL;
      if (spec.options & kMultiline) style = WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL;
      if (spec.options & kReadOnly) style |= ES_READONLY;
      if (spec.options & kDisabled) style |= WS_DISABLED;
      return {WC_EDITW, style, WS_EX_CLIENTEDGE};
    }
    case ControlKind::Label:
      return {WC_STATICW, SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::GroupBox:
      return {WC_BUTTONW, BS_GROUPBOX, 0};
    case ControlKind::Button:
      return {WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, 0};
    case ControlKind::ComboBox:
      // The height includes the drop-down list.
      return {WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
    case ControlKind::Slider:
      return {TRACKBAR_CLASSW, WS_TABSTOP | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS, 0};
    case ControlKind::CheckBox:
      return {WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX, 0};
    case ControlKind::ListBox:
      // Whole lines: the box is as high as the design allows with no line cut.
      return {WC_LISTBOXW, WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | ((spec.options & kMultiSelect) ? LBS_MULTIPLESEL : 0u),
              WS_EX_CLIENTEDGE};
    case ControlKind::MonthCalendar:
      return {MONTHCAL_CLASSW, WS_TABSTOP | MCS_DAYSTATE, 0};
    case ControlKind::DatePicker:
      return {DATETIMEPICK_CLASSW, WS_TABSTOP | DTS_SHORTDATEFORMAT, 0};
  }
  return {WC_STATICW, 0, 0};
}

// A list box fits its height to whole lines when it is sized, by the line
// height of its font then: sized again once it holds the font it shows.
void FitWholeLines(HWND list, const ControlPlace& place) {
  SetWindowPos(list, nullptr, 0, 0, place.width, place.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// The window's font and the tabs' font, at the window's DPI.
void ControlHost::CreateFonts() {
  LOGFONTW uiFont = MessageFontForDpi(_dpi);
  uiFont.lfCharSet = GB2312_CHARSET;
  uiFont.lfFaceName[0] = L'\0';
  _font.Reset(CreateFontIndirectW(&uiFont));
  LOGFONTW tabFont = uiFont;
  _tabFont.Reset(CreateFontIndirectW(&tabFont));
}

void ControlHost::Create(HWND parent, HINSTANCE instance, MainWindowEvents* events) {
  _parent = parent;
  _dpi = DpiOfWindow(_parent);
  CreateFonts();
  // The month calendar's and the date picker's classes.
  INITCOMMONCONTROLSEX dateClasses{sizeof dateClasses, ICC_DATE_CLASSES};
  InitCommonControlsEx(&dateClasses);

  for (const ControlSpec& spec : MainWindowControls()) {
    const ControlClass kind = ClassFor(spec);
    const ControlPlace place = PlaceAtDpi(spec, _dpi);
    const std::wstring text = WidenGbk(spec.text);
    DWORD style = WS_CHILD | kind.style;
    if (spec.page <= 0 && !(spec.options & kHidden)) style |= WS_VISIBLE;
    HWND control = CreateWindowExW(kind.exStyle, kind.className, text.c_str(), style, place.x, place.y, place.width,
                                   place.height, _parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)),
                                   instance, nullptr);
    _controls.push_back(control);
    _byId.try_emplace(spec.id, control);  // the design's first control of an id
    if (!control) continue;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(_font.Get()), FALSE);
    if (spec.kind == ControlKind::ListBox) FitWholeLines(control, place);
    if (spec.options & kDigitsAndMinus) SetWindowSubclass(control, DigitsAndMinusProc, 1, 0);
    if (spec.options & kChecked) SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
    if (spec.kind == ControlKind::ListView) SetWindowSubclass(control, TaskListProc, 1, reinterpret_cast<DWORD_PTR>(events));
    if (spec.kind == ControlKind::GroupBox) SetWindowSubclass(control, GroupBoxProc, 1, 0);
    if (spec.kind == ControlKind::Slider) {
      SendMessageW(control, TBM_SETRANGE, FALSE, MAKELPARAM(1, 100));
      SendMessageW(control, TBM_SETLINESIZE, 0, 1);
      SendMessageW(control, TBM_SETPAGESIZE, 0, 5);
      SendMessageW(control, TBM_SETTICFREQ, 1, 0);
      SendMessageW(control, TBM_SETPOS, TRUE, 100);
    }
    if (spec.kind == ControlKind::Edit && (spec.options & kMultiline)) {
      SendMessageW(control, EM_SETLIMITTEXT, 0, 0);  // no length limit
      SetWindowSubclass(control, LogBoxProc, 1, 0);
    }
  }

  HWND tab = _controls.front();
  // Classic drawing for the tab body, so the owner-drawn vertical tabs read
  // the same with and without visual styles.
  SetWindowTheme(tab, L"", L"");
  SendMessageW(tab, TCM_SETITEMSIZE, 0,
               MAKELPARAM(ScaleForDpi(kTabItemLength, _dpi), ScaleForDpi(kTabItemThickness, _dpi)));
  for (int page = 0; page < kTabPageCount; ++page) {
    std::wstring title = WidenGbk(kTabTitles[page]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    SendMessageW(tab, TCM_INSERTITEMW, page, reinterpret_cast<LPARAM>(&item));
  }
  // The tab control lies below every page control.
  SetWindowPos(tab, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Every control to its place and font at the current DPI.
void ControlHost::LayOutControls() {
  const auto specs = MainWindowControls();
  for (size_t i = 0; i < specs.size() && i < _controls.size(); ++i) {
    if (!_controls[i]) continue;
    const ControlPlace place = PlaceAtDpi(specs[i], _dpi);
    SetWindowPos(_controls[i], nullptr, place.x, place.y, place.width, place.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(_controls[i], WM_SETFONT, reinterpret_cast<WPARAM>(_font.Get()), FALSE);
    if (specs[i].kind == ControlKind::ListBox) FitWholeLines(_controls[i], place);
  }
  SendMessageW(_controls.front(), TCM_SETITEMSIZE, 0,
               MAKELPARAM(ScaleForDpi(kTabItemLength, _dpi), ScaleForDpi(kTabItemThickness, _dpi)));
}

void ControlHost::ChangeDpi(int dpi, const RECT& suggested) {
  _dpi = dpi;
  // The old fonts stay alive until every control holds the new one.
  GdiObject<HFONT> oldFont(std::move(_font));
  GdiObject<HFONT> oldTabFont(std::move(_tabFont));
  CreateFonts();
  // Windows suggests the rectangle that keeps the window where it was.
  SetWindowPos(_parent, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOutControls();
}

HWND ControlHost::Control(ControlId id) const {
  const auto found = _byId.find(id);
  return found == _byId.end() ? nullptr : found->second;
}

HWND ControlHost::Control(std::string_view name) const {
  const auto specs = MainWindowControls();
  for (size_t i = 0; i < specs.size() && i < _controls.size(); ++i) {
    if (name == specs[i].name) return _controls[i];
  }
  return nullptr;
}

std::vector<std::pair<std::string, HWND>> ControlHost::CheckBoxes() const {
  std::vector<std::pair<std::string, HWND>> boxes;
  const auto specs = MainWindowControls();
  for (size_t i = 0; i < specs.size() && i < _controls.size(); ++i) {
    if (IsKeptCheckBox(specs[i]) && IsWindow(_controls[i])) boxes.emplace_back(specs[i].name, _controls[i]);
  }
  return boxes;
}

int ControlHost::CurrentTab() const {
  return static_cast<int>(SendMessageW(_controls.front(), TCM_GETCURSEL, 0, 0));
}

void ControlHost::SetCurrentTab(int page) {
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so no tab-changed event.
  SendMessageW(_controls.front(), TCM_SETCURSEL, page, 0);
  ShowPage(page);
}

// The other pages' controls go first, so that what they leave is given
// back to the window before the page's own controls show over it.
void ControlHost::ShowPage(int page) {
  const auto specs = MainWindowControls();
  for (const bool show : {false, true}) {
    for (size_t i = 1; i < specs.size() && i < _controls.size(); ++i) {
      const bool visible = specs[i].page == page && !(specs[i].options & kHidden);
      if (visible == show) ShowWindow(_controls[i], show ? SW_SHOWNA : SW_HIDE);
    }
  }
}

}  // namespace qom
