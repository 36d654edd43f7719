// The music player as the real one behaves to its callers, without sound:
// playing after PlayMusic with a loop count and a path, nothing after
// PlayMusic(0, ...) or with an empty path, paused after PauseMusic of a
// playing player. SetState stands for what the real player does by itself
// (the music ended, the file could not be opened). SetNoDevice stands for a
// PC without a sound device: every later PlayMusic plays nothing and says so.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "audio/music_player.h"
#include "call_journal.h"

namespace qom::fakes {

inline std::string PlayCall(int32_t loopCount, const std::string& path) {
  return Call("PlayMusic", loopCount, path);
}
inline std::string PauseCall() { return Call("PauseMusic"); }
inline std::string ArmCall(int32_t loopCount, const std::string& path) {
  return Call("ArmMusic", loopCount, path);
}
inline std::string DropArmCall() { return Call("DropArmedMusic"); }

class FakePlayer : public MusicPlayer {
 public:
  static constexpr int32_t kPlaying = 1, kPaused = -1, kStopped = 0;

  explicit FakePlayer(CallJournal& journal) : _journal(journal) {}

  void PlayMusic(int32_t loopCount, const std::string& path) override {
    _journal.Add(PlayCall(loopCount, path));
    std::lock_guard lock(_mutex);
    const bool playable = loopCount != 0 && !path.empty();
    _state = playable && !_noDevice ? kPlaying : kStopped;
    _lastFoundNoDevice = playable && _noDevice;
  }
  void ArmMusic(int32_t loopCount, const std::string& path, int32_t startsInMs) override {
    _journal.Add(ArmCall(loopCount, path));
    std::lock_guard lock(_mutex);
    _lastArmStartsInMs = startsInMs;
  }
  int32_t LastArmStartsInMs() {
    std::lock_guard lock(_mutex);
    return _lastArmStartsInMs;
  }
  void DropArmedMusic() override { _journal.Add(DropArmCall()); }
  bool LastPlayFoundNoDevice() override {
    std::lock_guard lock(_mutex);
    return _lastFoundNoDevice;
  }
  void PauseMusic() override {
    _journal.Add(PauseCall());
    std::lock_guard lock(_mutex);
    if (_state == kPlaying) _state = kPaused;
  }
  int32_t GetPlayState() override {
    std::lock_guard lock(_mutex);
    return _state;
  }

  void SetState(int32_t state) {
    std::lock_guard lock(_mutex);
    _state = state;
  }
  void SetNoDevice(bool noDevice) {
    std::lock_guard lock(_mutex);
    _noDevice = noDevice;
  }

 private:
  CallJournal& _journal;
  std::mutex _mutex;
  int32_t _state = kStopped;
  bool _noDevice = false;
  int32_t _lastArmStartsInMs = -1;
  bool _lastFoundNoDevice = false;
};

}  // namespace qom::fakes
