// The main window's events that only Windows can name, beside the portable
// ones of MainWindowEvents: the window takes one object that answers both.
#pragma once

#include <windows.h>

#include "program/main_window_events.h"

namespace qom {

class MainWindowEventsWin : public MainWindowEvents {
 public:
  // The task list's notifications other than its double click (the cells it
  // asks for, its check boxes, its selection); the result goes back to it.
  virtual LRESULT OnTaskListNotify(const NMHDR& header) { return 0; }
};

}  // namespace qom
