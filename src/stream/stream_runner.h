// Runs a stream session on a thread of its own: makes it there (decoding
// and coding the music takes a while, which no caller should wait for),
// sends what is due, waits for the next time it names, until every stream
// has ended or a stop ends them. The waiting is given (a high-resolution timer on Windows, a
// test's clock that jumps to the time asked for).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "stream/stream_session.h"

namespace qom {

class StreamWaiter {
 public:
  virtual ~StreamWaiter() = default;
  // Returns at untilUs on the session's clock, or earlier once Wake is
  // called (then false).
  virtual bool WaitUntil(int64_t untilUs) = 0;
  // Ends a wait now or the next one at once; may come from any thread.
  virtual void Wake() = 0;
};

class StreamRunner {
 public:
  using MakeSession = std::function<std::unique_ptr<StreamSession>()>;
  // make runs on the runner's thread; a null session sends nothing.
  StreamRunner(MakeSession make, std::unique_ptr<StreamWaiter> waiter);
  StreamRunner(std::unique_ptr<StreamSession> session, std::unique_ptr<StreamWaiter> waiter);
  // Stops the streams (each sends its BYE) and waits for the thread.
  ~StreamRunner();

  // A pause or a stop from the menu or the tray: the BYEs go out and the
  // thread ends. Any thread.
  void Stop();
  // Waits until every stream has ended.
  void Join();

 private:
  void Run();

  MakeSession _make;
  std::unique_ptr<StreamSession> _session;
  std::unique_ptr<StreamWaiter> _waiter;
  std::atomic<bool> _stop{false};
  std::thread _thread;
};

}  // namespace qom
