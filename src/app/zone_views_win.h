// The zones tab's controls as the zone page's view, and the Add tab's
// multi-select list as the task editor's zone choice.
#pragma once

#include <windows.h>

#include "app/main_window_win.h"
#include "program/zone_choice.h"
#include "program/zone_page.h"

namespace qom {

// Answers the zone page from the controls as they stand: fields come back as raw text, neither
// parsed nor checked, and -1 from SelectedZone or ZoneCodecItem means nothing is selected.
// FillChoices has to run before SelectZoneCodecItem can find an item.
class ZonePageViewWin : public ZonePageView {
 public:
  explicit ZonePageViewWin(MainWindow& window) : _window(window) {}
  // Once: the codec box's items.
  void FillChoices();

  void ShowZones(const std::vector<std::string>& lines) override;
  int32_t SelectedZone() override;
  void SelectZone(int32_t index) override;
  std::string ZoneNameText() override;
  void SetZoneNameText(const std::string& text) override;
  std::string ZoneAddressText() override;
  void SetZoneAddressText(const std::string& text) override;
  std::string ZonePortText() override;
  void SetZonePortText(const std::string& text) override;
  int32_t ZoneCodecItem() override;
  void SelectZoneCodecItem(int32_t item) override;
  std::string ZoneTtlText() override;
  void SetZoneTtlText(const std::string& text) override;
  std::string ZoneLeadText() override;
  void SetZoneLeadText(const std::string& text) override;
  bool ZoneEnabledChecked() override;
  void SetZoneEnabledChecked(bool checked) override;

 private:
  // Held by reference, so the window object must outlive this view.
  MainWindow& _window;
};

// Item numbers are positions in the list box, counted from 0. Showing a new list clears the
// choices, so they have to be set again after it.
class ZoneChoiceViewWin : public ZoneChoiceView {
 public:
  explicit ZoneChoiceViewWin(MainWindow& window) : _window(window) {}
  void ShowZoneChoices(const std::vector<std::string>& items) override;
  bool ZoneChoiceChosen(int32_t item) override;
  void SetZoneChoiceChosen(int32_t item, bool chosen) override;

 private:
  MainWindow& _window;
};

}  // namespace qom
