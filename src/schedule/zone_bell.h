// The bell's network side as the scheduler drives it, beside the local
// player: made ready in the arm's lead for the coming minute, started with
// the local start, dropped with an arm that is not used, stopped where the
// local music is stopped.
#pragma once

#include <cstdint>

#include "tasks/task.h"

namespace qom {

class ZoneBell {
 public:
  virtual ~ZoneBell() = default;
  // Prepares task's zones for a start startsInMs from now (the same clock
  // reading as the local arm's); its streams leave on their own at the
  // minute less each zone's lead.
  virtual void Arm(const Task& task, int32_t startsInMs) = 0;
  // The task starts now: the armed streams go on, or, without an arm for
  // it, its zones start at once. A task without zones on the network
  // stops what an earlier start sends.
  virtual void Start(const Task& task) = 0;
  // The arm was not used; nothing of it is sent.
  virtual void Drop() = 0;
  // The task's end: the streams end with their BYE.
  virtual void Stop() = 0;
};

}  // namespace qom
