/*
 * Drives one session from one thread. Stop only sets a flag and wakes the waiter, and Run passes
 * the stop on to the session between two pumps.
 */
#include "stream/stream_runner.h"

namespace qom {

StreamRunner::StreamRunner(MakeSession make, std::unique_ptr<StreamWaiter> waiter)
    : _make(std::move(make)), _waiter(std::move(waiter)) {
  // Started in the body, when all members are built, since Run uses them at once.
  _thread = std::thread([this] { Run(); });
}

StreamRunner::StreamRunner(std::unique_ptr<StreamSession> session, std::unique_ptr<StreamWaiter> waiter)
    : _session(std::move(session)), _waiter(std::move(waiter)) {
  _thread = std::thread([this] { Run(); });
}

StreamRunner::~StreamRunner() {
  Stop();
  Join();
}

void StreamRunner::Stop() {
  // Set before the wake, so that the woken thread finds it.
  _stop = true;
  _waiter->Wake();
}

void StreamRunner::Join() {
  if (_thread.joinable()) _thread.join();
}

void StreamRunner::Run() {
  if (_make) _session = _make();
  if (!_session) return;
  bool stopped = false;
  while (true) {
    // The loop goes on after the stop until Pump names no time, which lets the BYEs out.
    if (_stop && !stopped) {
      _session->Stop();  // on this thread: the session is this thread's alone
      stopped = true;
    }
    const std::optional<int64_t> next = _session->Pump();
    if (!next) break;
    _waiter->WaitUntil(*next);
  }
}

}  // namespace qom
