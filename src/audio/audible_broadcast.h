// Makes a broadcast heard on a PC whose sound a user turned off or down:
// when a task starts, a muted device is unmuted and a level under 20 % is
// raised to 20 %; once the task's playback ends, both go back to what the
// user had. Any thread may call it.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/endpoint_volume.h"
#include "audio/music_player.h"

namespace qom {

inline constexpr float kLowestBroadcastLevel = 0.20f;

class AudibleBroadcast {
 public:
  // endpoint may be null: there is nothing to change then.
  explicit AudibleBroadcast(EndpointVolume* endpoint) : _endpoint(endpoint) {}

  // The setting's check box, kept current by the UI thread.
  void SetEnabled(bool enabled) { _enabled = enabled; }

  // Before a task's music starts. The messages of what was changed, for the
  // log ("" lines are never given). While an earlier task's change stands,
  // what the user had stays the one to go back to.
  std::vector<std::string> BeforeTaskStarts();

  // The task's playback ended (paused, stopped, or played to its end):
  // mute and level go back. Nothing when nothing was changed.
  void AfterPlaybackEnds();

  // True while a change waits to be undone.
  bool Raised() const;
  // Between BeforeTaskStarts and the start of the music it was for; a
  // playback end seen then is not the task's.
  bool StartPending() const { return _startPending; }
  void StartDone() { _startPending = false; }

 private:
  EndpointVolume* const _endpoint;
  std::atomic<bool> _enabled{true};
  std::atomic<bool> _startPending{false};
  mutable std::mutex _mutex;
  // What the user had, each kept from our first change of it until the
  // way back: the mute state, and the level.
  std::optional<bool> _usersMute;
  std::optional<float> _usersLevel;
};

// The player as the program calls it, with the end of each playback seen:
// EndMusic ends it at once, and Poll, called on the UI thread when the player
// tells that a playback ended, finds one that played to its end or never
// started.
// Starting another playback does not end the raise: the next task's music
// keeps it.
class PlaybackEndWatch final : public MusicPlayer {
 public:
  PlaybackEndWatch(MusicPlayer& player, AudibleBroadcast& broadcast) : _player(player), _broadcast(broadcast) {}

  PlayResult PlayMusic(int32_t loopCount, const std::string& path) override;
  void EndMusic() override;
  int32_t GetPlayState() override { return _player.GetPlayState(); }
  uint64_t CurrentStart() override { return _player.CurrentStart(); }
  // The armed start is the same music: the raise comes with its PlayMusic
  // (or, made by beforeSound, stays pending until then).
  void ArmMusic(int32_t loopCount, const std::string& path, int32_t startsInMs,
                std::function<void()> beforeSound = {}) override {
    _player.ArmMusic(loopCount, path, startsInMs, std::move(beforeSound));
  }
  void DropArmedMusic() override { _player.DropArmedMusic(); }
  void SetEndListener(std::function<void()> listener) override { _player.SetEndListener(std::move(listener)); }

  // Undoes the raise once nothing plays; a start in progress is waited for.
  void Poll();

 private:
  MusicPlayer& _player;
  AudibleBroadcast& _broadcast;
  std::mutex _playing;  // a start and a poll do not interleave
};

}  // namespace qom
