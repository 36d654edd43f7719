#include "app/calendar_warning_win.h"

#include "app/win_text_win.h"
#include "program/dpi_scale.h"
#include "program/window_design.h"

namespace qom {

// The places come from the design at the window's DPI each time, so a
// layout at a DPI change (which puts both back as designed) is followed
// by the next call: Relayout.
void CalendarWarningWin::Show(const std::string& text) {
  if (text == _shown) return;
  _shown = text;
  Place();
}

void CalendarWarningWin::Relayout() { Place(); }

void CalendarWarningWin::Place() {
  HWND label = _window.Control(ControlId::CalendarWarningLabel);
  HWND log = _window.Control(ControlId::LogBox);
  const ControlSpec* logSpec = FindControlSpec(ControlId::LogBox);
  const ControlSpec* bellSpec = FindControlSpec(ControlId::NextBellLabel);
  if (!label || !log || !logSpec || !bellSpec) return;
  const ControlPlace logPlace = PlaceAtDpi(*logSpec, _window.Dpi());
  // As high as the next-bell line.
  const int lineHeight = _shown.empty() ? 0 : PlaceAtDpi(*bellSpec, _window.Dpi()).height;
  const int logHeight = logPlace.height - lineHeight;
  SetWindowTextGbk(label, _shown);
  SetWindowPos(log, nullptr, logPlace.x, logPlace.y, logPlace.width, logHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(label, nullptr, logPlace.x, logPlace.y + logHeight, logPlace.width, lineHeight,
               SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(label, nullptr, TRUE);
}

}  // namespace qom
