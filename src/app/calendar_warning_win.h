// The Home tab's line that the calendar runs out: while it has a text it
// takes the log box's last line, and gives it back when the text goes.
#pragma once

#include <windows.h>

#include <string>

#include "app/main_window_win.h"

namespace qom {

class CalendarWarningWin {
 public:
  explicit CalendarWarningWin(MainWindow& window) : _window(window) {}
  // "" takes the line away. The same text again changes nothing.
  void Show(const std::string& text);
  // After the window laid its controls out again (a DPI change).
  void Relayout();

 private:
  void Place();

  MainWindow& _window;
  std::string _shown;
};

}  // namespace qom
