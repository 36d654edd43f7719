/*
 * Ends the music before restoring full session volume, so its tail is not raised.
 */
#include "audio/stop_music.h"

namespace qom {

void StopMusic(MusicPlayer& player, SessionVolume& volume, uint32_t ownProcessId,
               const std::function<void()>& paused) {
  player.EndMusic();
  if (paused) paused();
  volume.SetSessionVolume(ownProcessId, 1.0f);
}

}  // namespace qom
