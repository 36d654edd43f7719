// The music player as the real one behaves to its callers, without sound:
// playing after PlayMusic with a loop count and a path, nothing after
// PlayMusic(0, ...) or with an empty path, paused after PauseMusic of a
// playing player. SetState stands for what the real player does by itself
// (the music ended, the file could not be opened).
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

class FakePlayer : public MusicPlayer {
 public:
  static constexpr int32_t kPlaying = 1, kPaused = -1, kStopped = 0;

  explicit FakePlayer(CallJournal& journal) : _journal(journal) {}

  void PlayMusic(int32_t loopCount, const std::string& path) override {
    _journal.Add(PlayCall(loopCount, path));
    std::lock_guard lock(_mutex);
    _state = loopCount != 0 && !path.empty() ? kPlaying : kStopped;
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

 private:
  CallJournal& _journal;
  std::mutex _mutex;
  int32_t _state = kStopped;
};

}  // namespace qom::fakes
