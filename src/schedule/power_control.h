// The machine's power state, behind an interface so no test shuts anything down.
#pragma once

namespace qom {

class PowerControl {
 public:
  virtual ~PowerControl() = default;
  // Enables the shutdown privilege and asks Windows to shut down; returns at once.
  virtual void ShutDownComputer() = 0;
};

}  // namespace qom
