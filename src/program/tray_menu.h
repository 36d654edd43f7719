// The notification-area icon's menu: show the window, stop what plays now,
// and exit (which asks as the close button does).
#pragma once

#include <cstdint>

#include "audio/music_player.h"
#include "audio/session_volume.h"
#include "program/command_ports.h"

namespace qom {

class TrayMenu {
 public:
  TrayMenu(TrayView& view, MusicPlayer& player, SessionVolume& volume, uint32_t ownProcessId);

  // Runs the item with this id; other ids (0: the menu was dismissed) do nothing.
  void RunTrayCommand(int itemId);
  // Pauses the player and gives the program's sound its full level back,
  // as the end of a task does.
  void StopPlayback();

 private:
  TrayView& _view;
  MusicPlayer& _player;
  SessionVolume& _volume;
  uint32_t _ownProcessId;
};

}  // namespace qom
