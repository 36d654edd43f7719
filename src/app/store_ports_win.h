// The stores' view of the main window: the time and check boxes they load
// and save.
#pragma once

#include <functional>

#include "app/main_window_win.h"
#include "program/startup_sequence.h"

namespace qom {

class StorePortsWin : public StorePorts {
 public:
  StorePortsWin(MainWindow& window, std::function<void()> syncStartAtBoot)
      : _window(window), _syncStartAtBoot(std::move(syncStartAtBoot)) {}

  void FillTimeComboBoxes() override;
  std::vector<CheckBoxState> CheckBoxes() override;
  void SetCheckBox(const std::string& name, bool checked) override;
  PowerOffTime SelectedPowerOffTime() override;
  void SelectPowerOffTime(const PowerOffTime& time) override;
  void SyncStartAtBoot() override { _syncStartAtBoot(); }

 private:
  MainWindow& _window;
  std::function<void()> _syncStartAtBoot;
};

}  // namespace qom
