// The thread the time sync runs on: it sleeps until the next sync is due or
// until it is woken (a resume, a time change, a changed setting), and ends
// within a second of Stop.
#pragma once

#include <windows.h>

#include <atomic>
#include <thread>

#include "timesync/time_sync.h"

namespace qom {

class TimeSyncThread {
 public:
  TimeSyncThread();
  ~TimeSyncThread();
  TimeSyncThread(const TimeSyncThread&) = delete;
  TimeSyncThread& operator=(const TimeSyncThread&) = delete;

  // sync lives until Stop returned.
  bool Start(TimeSync& sync);
  void Wake();
  void Stop();
  // The wait between the tries of one sync: false once stopping.
  bool Pause(int ms);
  // While stopped (the box cleared), nothing is asked.
  void SetEnabled(bool enabled);

 private:
  void Run();

  TimeSync* _sync = nullptr;
  HANDLE _wake = nullptr;
  HANDLE _stop = nullptr;
  std::atomic<bool> _enabled{true};
  std::thread _thread;
};

}  // namespace qom
