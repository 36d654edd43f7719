// "Stop": the music stops for good and the program's session gets its full
// volume back. A player that unmuted the PC for a task (AudibleBroadcast)
// puts the system volume back as it ends the music. One way for the minute
// check, the task menu and the tray menu.
#pragma once

#include <cstdint>
#include <functional>

#include "audio/music_player.h"
#include "audio/session_volume.h"

namespace qom {

// paused, when given, runs between the music's end and the volume: what must
// follow the silence at once (the log line of a task's stop).
void StopMusic(MusicPlayer& player, SessionVolume& volume, uint32_t ownProcessId,
               const std::function<void()>& paused = {});

}  // namespace qom
