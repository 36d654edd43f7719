// The player as the task menu and the tray menu call it: their stop (a
// end of the music) stops the zones' streams too, as it stops the sound
// card. The zones are set once they exist; until then it only forwards.
#pragma once

#include <atomic>

#include "audio/music_player.h"
#include "schedule/zone_bell.h"

namespace qom {

class ZonePausingPlayer final : public MusicPlayer {
 public:
  explicit ZonePausingPlayer(MusicPlayer& player) : _player(player) {}

  void SetZones(ZoneBell* zones) { _zones = zones; }

  PlayResult PlayMusic(int32_t loopCount, const std::string& path) override {
    return _player.PlayMusic(loopCount, path);
  }
  void EndMusic() override {
    _player.EndMusic();
    if (ZoneBell* zones = _zones) zones->Stop();
  }
  int32_t GetPlayState() override { return _player.GetPlayState(); }
  uint64_t CurrentStart() override { return _player.CurrentStart(); }
  void ArmMusic(int32_t loopCount, const std::string& path, int32_t startsInMs,
                std::function<void()> beforeSound = {}) override {
    _player.ArmMusic(loopCount, path, startsInMs, std::move(beforeSound));
  }
  void DropArmedMusic() override { _player.DropArmedMusic(); }
  void SetEndListener(std::function<void()> listener) override { _player.SetEndListener(std::move(listener)); }

 private:
  MusicPlayer& _player;
  std::atomic<ZoneBell*> _zones{nullptr};
};

}  // namespace qom
