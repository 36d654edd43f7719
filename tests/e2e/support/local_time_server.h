// A time server of the scenario's own on 127.0.0.1: it answers SNTP
// requests with this PC's clock moved on by a chosen offset, or stays
// silent, or answers with a kiss-of-death, and counts what it was asked.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace qom::e2e {

class LocalTimeServer {
 public:
  enum class Mode { Answer, Silent, KissRate };

  explicit LocalTimeServer(int64_t offsetMs);
  ~LocalTimeServer();
  LocalTimeServer(const LocalTimeServer&) = delete;
  LocalTimeServer& operator=(const LocalTimeServer&) = delete;

  bool Running() const { return _socket != INVALID_SOCKET; }
  int Port() const { return _port; }
  void SetMode(Mode mode) { _mode = mode; }
  int Requests() const { return _requests; }

 private:
  void Serve();

  int64_t _offsetMs;
  bool _started = false;
  SOCKET _socket = INVALID_SOCKET;
  int _port = 0;
  std::atomic<Mode> _mode{Mode::Answer};
  std::atomic<int> _requests{0};
  std::atomic<bool> _stop{false};
  std::thread _thread;
};

}  // namespace qom::e2e
