// The zones' calls, in a test's journal with the others.
#pragma once

#include <string>

#include "schedule/zone_bell.h"
#include "support/call_journal.h"
#include "tasks/task_zones.h"

namespace qom::fakes {

// Writes each zone call into the shared journal as one text, so its place among the player, volume
// and log calls can be compared.
class JournalZoneBell : public ZoneBell {
 public:
  explicit JournalZoneBell(CallJournal& journal) : _journal(journal) {}
  void Arm(const Task& task, int32_t startsInMs) override {
    _journal.Add(Call("ZoneArm", task.id + " " + std::to_string(startsInMs)));
  }
  // Task "2" with zones 0 and 3 is recorded with the text "2 0,3".
  void Start(const Task& task) override { _journal.Add(Call("ZoneStart", task.id + " " + TaskZonesText(task.zones))); }
  void Drop() override { _journal.Add(Call("ZoneDrop")); }
  void Stop() override { _journal.Add(Call("ZoneStop")); }

 private:
  // Held by reference, so the journal must outlive the bell.
  CallJournal& _journal;
};

}  // namespace qom::fakes
