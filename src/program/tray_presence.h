// Where the user finds the running program: its window, its icon in the
// notification area, or both, never neither. The window hides on
// minimising only while the icon shows; should the icon go away while the
// window is hidden (the shell came back without it), the window shows again.
#pragma once

namespace qom {

class TrayPresence {
 public:
  // The shell took the icon, or refused it (at start, or again once the
  // taskbar came back).
  void IconAdded(bool added) { _iconShown = added; }
  // The taskbar was made anew: the icon it had is gone until added again.
  void TaskbarRecreated() { _iconShown = false; }
  void IconRemoved() { _iconShown = false; }
  bool IconShown() const { return _iconShown; }

  // On minimising: true when the window goes to the tray, false when it
  // stays on the taskbar.
  bool HideOnMinimize() const { return _iconShown; }
  // True when a hidden window must be shown because nothing else is left.
  bool MustShowWindow(bool windowHidden) const { return windowHidden && !_iconShown; }

 private:
  bool _iconShown = false;
};

}  // namespace qom
