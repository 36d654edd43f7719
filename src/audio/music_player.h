// The process-wide music player as the rest of the program calls it.
#pragma once

#include <cstdint>
#include <string>

namespace qom {

class MusicPlayer {
 public:
  virtual ~MusicPlayer() = default;
  // Discards the current player, then plays path loopCount times (<= -1:
  // endlessly; 0 or an empty path: nothing). Returns once playback started.
  virtual void PlayMusic(int32_t loopCount, const std::string& path) = 0;
  // Pauses the current player if it is playing; nothing resumes it.
  virtual void PauseMusic() = 0;
  // 1 playing, -1 paused, 0 no player or stopped.
  virtual int32_t GetPlayState() = 0;

  // Gets a PlayMusic with these arguments ready ahead of its start, due in
  // startsInMs: the file opened, its first sound decoded, the device open
  // and fed silence, so that the music begins at the start by the device's
  // clock and the PlayMusic only takes it over. Whatever plays meanwhile
  // goes on playing; a later ArmMusic replaces the arm.
  virtual void ArmMusic(int32_t loopCount, const std::string& path, int32_t startsInMs) = 0;
  // Closes (and silences) an arm that no PlayMusic used.
  virtual void DropArmedMusic() = 0;
  // Whether the last PlayMusic found no sound device to play on.
  virtual bool LastPlayFoundNoDevice() = 0;
};

}  // namespace qom
