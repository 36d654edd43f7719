/*
 * Maps a tray menu item's id to one call: the view shows or closes the window, and a stop goes
 * through StopMusic, as in the task menu.
 */
#include "program/tray_menu.h"

#include "audio/stop_music.h"
#include "program/ui_names.h"

namespace qom {

TrayMenu::TrayMenu(TrayView& view, MusicPlayer& player, SessionVolume& volume, uint32_t ownProcessId)
    : _view(view), _player(player), _volume(volume), _ownProcessId(ownProcessId) {}

void TrayMenu::RunTrayCommand(int itemId) {
  switch (itemId) {
    case kTrayMenuShowWindow: _view.ShowMainWindow(); break;
    case kTrayMenuStopPlayback: StopPlayback(); break;
    case kTrayMenuExit: _view.RequestClose(); break;
    default: break;
  }
}

void TrayMenu::StopPlayback() {
  // The play state is not checked first, so this call is made even when nothing plays.
  StopMusic(_player, _volume, _ownProcessId);
}

}  // namespace qom
