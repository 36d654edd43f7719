/*
 * Runs the sync loop on one thread that sleeps on two events. _wake resets itself after one wait;
 * _stop stays set, so both Pause within a sync and the loop in Run see it.
 */
#include "timesync/time_sync_thread_win.h"

#include <algorithm>

namespace qom {

TimeSyncThread::TimeSyncThread()
    : _wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)), _stop(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

TimeSyncThread::~TimeSyncThread() {
  Stop();
  if (_wake) CloseHandle(_wake);
  if (_stop) CloseHandle(_stop);
}

bool TimeSyncThread::Start(TimeSync& sync) {
  if (_thread.joinable() || !_wake || !_stop) return false;
  // Set before the thread exists, since Run uses it without a check.
  _sync = &sync;
  try {
    _thread = std::thread(&TimeSyncThread::Run, this);
  } catch (...) {
    return false;
  }
  return true;
}

void TimeSyncThread::Wake() {
  if (_wake) SetEvent(_wake);
}

void TimeSyncThread::Stop() {
  if (_stop) SetEvent(_stop);
  if (_thread.joinable()) _thread.join();
}

void TimeSyncThread::SetEnabled(bool enabled) {
  _enabled = enabled;
  Wake();
}

bool TimeSyncThread::Pause(int ms) { return WaitForSingleObject(_stop, static_cast<DWORD>(std::max(ms, 0))) == WAIT_TIMEOUT; }

void TimeSyncThread::Run() {
  const HANDLE events[] = {_stop, _wake};
  for (;;) {
    // While disabled there is no timeout: only SetEnabled, Wake or Stop ends the sleep.
    DWORD waitMs = INFINITE;
    if (_enabled) {
      try {
        waitMs = static_cast<DWORD>(std::clamp<int64_t>(_sync->RunIfDue(), 0, 3600 * 1000));
      } catch (...) {
        waitMs = 60 * 1000;  // no memory for this sync: the next one later
      }
    }
    // _stop comes first in the array, so it wins when both events are set.
    if (WaitForMultipleObjects(2, events, FALSE, waitMs) == WAIT_OBJECT_0) return;
  }
}

}  // namespace qom
