// How the scheduler thread sleeps: until just after the next second boundary
// of its clock, computed afresh every time so the wake-ups never drift.
#pragma once

namespace qom {

class SecondWaiter {
 public:
  virtual ~SecondWaiter() = default;
  // Blocks until just after the next second boundary. False once Stop was
  // called, before or during the wait.
  virtual bool WaitForNextSecond() = 0;
  // Any thread. Ends a wait in progress and every later one.
  virtual void Stop() = 0;
};

}  // namespace qom
