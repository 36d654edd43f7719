// The power control: records the shutdown request; nothing shuts down.
#pragma once

#include <string>

#include "call_journal.h"
#include "schedule/power_control.h"

namespace qom::fakes {

inline std::string ShutDownCall() { return Call("ShutDownComputer"); }

class FakePowerControl : public PowerControl {
 public:
  explicit FakePowerControl(CallJournal& journal) : _journal(journal) {}
  void ShutDownComputer() override { _journal.Add(ShutDownCall()); }

 private:
  CallJournal& _journal;
};

}  // namespace qom::fakes
