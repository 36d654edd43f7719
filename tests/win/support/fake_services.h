// Recording stand-ins for the player, the session volume and the power
// control, safe to call from the scheduler's thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "audio/music_player.h"
#include "audio/session_volume.h"
#include "schedule/power_control.h"
#include "../../schedule/fakes.h"

namespace qom::test {

// One ordered list of every call, shared with the scheduler's native tests.
using CallLog = fakes::CallList;

class FakePlayer : public MusicPlayer {
 public:
  explicit FakePlayer(CallLog& log) : _log(log) {}
  void PlayMusic(int32_t loopCount, const std::string& path) override {
    _log.Add("play " + std::to_string(loopCount) + " " + path);
    std::lock_guard lock(_mutex);
    _state = (loopCount != 0 && !path.empty()) ? 1 : 0;
  }
  void PauseMusic() override {
    _log.Add("pause");
    std::lock_guard lock(_mutex);
    if (_state == 1) _state = -1;
  }
  int32_t GetPlayState() override {
    std::lock_guard lock(_mutex);
    return _state;
  }
  void SetState(int32_t state) {
    std::lock_guard lock(_mutex);
    _state = state;
  }

 private:
  CallLog& _log;
  std::mutex _mutex;
  int32_t _state = 0;
};

class FakeVolume : public SessionVolume {
 public:
  explicit FakeVolume(CallLog& log) : _log(log) {}
  int32_t SetSessionVolume(uint32_t processId, float level) override {
    char text[64];
    std::snprintf(text, sizeof text, "volume %u %.2f", processId, static_cast<double>(level));
    _log.Add(text);
    return 1;
  }

 private:
  CallLog& _log;
};

class FakePower : public PowerControl {
 public:
  explicit FakePower(CallLog& log) : _log(log) {}
  void ShutDownComputer() override { _log.Add("shutdown"); }

 private:
  CallLog& _log;
};

struct FakeServices {
  CallLog calls;
  FakePlayer player{calls};
  FakeVolume volume{calls};
  FakePower power{calls};
};

}  // namespace qom::test
