// The main window's controls: made from the window design as children of
// the window, kept by id (ControlId -> window), laid out at the window's DPI
// and shown page by page.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/unique_handle_win.h"
#include "program/window_design.h"

namespace qom {

class MainWindowEvents;

class ControlHost {
 public:
  ControlHost() = default;
  ControlHost(const ControlHost&) = delete;
  ControlHost& operator=(const ControlHost&) = delete;

  // Every control of the design as a child of parent, at parent's DPI. The
  // task list tells events when the right button asks for its menu.
  void Create(HWND parent, HINSTANCE instance, MainWindowEvents* events);
  // The parent moved to a screen of another scale: new fonts, the parent to
  // the suggested rectangle, every control to its place.
  void ChangeDpi(int dpi, const RECT& suggested);

  int Dpi() const { return _dpi; }
  HFONT TabFont() const { return _tabFont.Get(); }
  // The tab control, the design's first; nullptr before Create.
  HWND Tabs() const { return _controls.empty() ? nullptr : _controls.front(); }
  HWND Control(ControlId id) const;
  // By design name; nullptr for an unknown name.
  HWND Control(std::string_view name) const;
  // Check boxes of the window, in control order, with their names.
  std::vector<std::pair<std::string, HWND>> CheckBoxes() const;
  // Every control in design order, the tab control first.
  const std::vector<HWND>& InDesignOrder() const { return _controls; }

  int CurrentTab() const;
  // Makes a tab current and shows its page; the tab control tells nobody.
  void SetCurrentTab(int page);
  void ShowPage(int page);

 private:
  void CreateFonts();
  void LayOutControls();

  HWND _parent = nullptr;
  std::vector<HWND> _controls;  // in design order
  std::unordered_map<ControlId, HWND> _byId;
  GdiObject<HFONT> _font;
  GdiObject<HFONT> _tabFont;
  int _dpi = 96;
};

}  // namespace qom
