// The music player as the real one behaves to its callers, without sound:
// playing after PlayMusic with a loop count and a path, nothing after
// PlayMusic(0, ...) or with an empty path, paused after EndMusic of a
// playing player; each PlayMusic a new start number. SetState stands for
// what the real player does by itself (the music ended). SetFailure stands
// for what a start may find instead of music (no sound device, no file, a
// file that is no MP3): every later PlayMusic with something to play plays
// nothing and says so. RunArmLead runs what the last arm was to run as it
// began to feed the device.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "audio/music_player.h"
#include "call_journal.h"

namespace qom::fakes {

inline std::string PlayCall(int32_t loopCount, const std::string& path) {
  return Call("PlayMusic", loopCount, path);
}
inline std::string EndMusicCall() { return Call("EndMusic"); }
inline std::string ArmCall(int32_t loopCount, const std::string& path) {
  return Call("ArmMusic", loopCount, path);
}
inline std::string DropArmCall() { return Call("DropArmedMusic"); }

class FakePlayer : public MusicPlayer {
 public:
  static constexpr int32_t kPlaying = 1, kPaused = -1, kStopped = 0;

  explicit FakePlayer(CallJournal& journal) : _journal(journal) {}

  PlayResult PlayMusic(int32_t loopCount, const std::string& path) override {
    _journal.Add(PlayCall(loopCount, path));
    std::lock_guard lock(_mutex);
    const bool playable = loopCount != 0 && !path.empty();
    PlayResult result{PlayOutcome::kNothingAsked, ++_currentStart};
    if (playable) result.outcome = _failure ? *_failure : PlayOutcome::kPlaying;
    _state = result.outcome == PlayOutcome::kPlaying ? kPlaying : kStopped;
    return result;
  }
  void ArmMusic(int32_t loopCount, const std::string& path, int32_t startsInMs,
                std::function<void()> beforeSound = {}) override {
    _journal.Add(ArmCall(loopCount, path));
    std::lock_guard lock(_mutex);
    _lastArmStartsInMs = startsInMs;
    _armLead = std::move(beforeSound);
  }
  int32_t LastArmStartsInMs() {
    std::lock_guard lock(_mutex);
    return _lastArmStartsInMs;
  }
  // What the real arm's thread does as the last quarter second before its
  // start begins; once per arm.
  void RunArmLead() {
    std::function<void()> lead;
    {
      std::lock_guard lock(_mutex);
      lead = std::exchange(_armLead, {});
    }
    if (lead) lead();
  }
  void DropArmedMusic() override {
    _journal.Add(DropArmCall());
    std::lock_guard lock(_mutex);
    _armLead = {};
  }
  void EndMusic() override {
    _journal.Add(EndMusicCall());
    std::lock_guard lock(_mutex);
    if (_state == kPlaying) _state = kPaused;
  }
  int32_t GetPlayState() override {
    std::lock_guard lock(_mutex);
    return _state;
  }
  uint64_t CurrentStart() override {
    std::lock_guard lock(_mutex);
    return _currentStart;
  }

  void SetEndListener(std::function<void()> listener) override {
    std::lock_guard lock(_mutex);
    _endListener = std::move(listener);
  }

  // A playback that leaves the playing state by itself tells its end, as
  // the real one does from its thread.
  void SetState(int32_t state) {
    std::function<void()> tell;
    {
      std::lock_guard lock(_mutex);
      if (_state == kPlaying && state != kPlaying) tell = _endListener;
      _state = state;
    }
    if (tell) tell();
  }
  void SetFailure(std::optional<PlayOutcome> failure) {
    std::lock_guard lock(_mutex);
    _failure = failure;
  }
  void SetNoDevice(bool noDevice) {
    SetFailure(noDevice ? std::optional<PlayOutcome>(PlayOutcome::kNoDevice) : std::nullopt);
  }

 private:
  CallJournal& _journal;
  std::mutex _mutex;
  int32_t _state = kStopped;
  std::optional<PlayOutcome> _failure;
  uint64_t _currentStart = 0;
  int32_t _lastArmStartsInMs = -1;
  std::function<void()> _armLead;
  std::function<void()> _endListener;
};

}  // namespace qom::fakes
