// Program start: the run directory becomes the current directory, COM is
// initialised for the UI thread, the main window opens, and the message
// loop runs until it is gone.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "app/app_win.h"
#include "app/single_instance_win.h"
#include "audio/acm_decoder_win.h"
#include "audio/endpoint_volume_win.h"
#include "audio/gapless_decoder.h"
#include "audio/player_slot.h"
#include "audio/session_volume_win.h"
#include "audio/waveout_output_win.h"
#include "common/com_thread_win.h"
#include "common/file_system_win.h"
#include "common/gbk_win.h"
#include "common/system_clock_win.h"
#include "common/text.h"
#include "schedule/power_control_win.h"
#include "timesync/true_clock.h"

namespace {

std::wstring ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  const std::wstring exePath = ExecutablePath();
  const std::wstring runDirectory = qom::FolderOf(exePath);
  // A second copy from the same folder would ring every bell twice and
  // overwrite the first one's saves: it shows the running window and ends.
  qom::SingleInstance instanceLock(exePath);
  if (!instanceLock.IsFirst()) {
    instanceLock.ActivateRunningWindow();
    return 0;
  }
  if (!runDirectory.empty()) SetCurrentDirectoryW(runDirectory.c_str());
  const qom::OleForThisThread ole;  // the UI thread's COM, for as long as the window lives

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);

  int result = 1;
  {
    qom::SystemClockWin pcClock;
    // The bell goes by the PC's clock corrected by the time servers.
    qom::TrueClock clock(pcClock);
    // Each playback's thread may set the volumes of an armed start.
    qom::FileSystemWin musicFiles;
    qom::PlayerSlot player(qom::TrimmedDecoderFactory(qom::AcmDecoderFactory(), qom::kAcmDecoderDelay),
                           qom::WaveOutOutputFactory(),
                           [&musicFiles](const std::string& path) { return musicFiles.Exists(path); }, {},
                           {.onThreadStart = &qom::InitializeComForThisThread,
                            .onThreadEnd = &qom::UninitializeComForThisThread});
    qom::CoreAudioSessionVolume volume;
    qom::PowerControlWin power;
    qom::CoreAudioEndpointVolume endpoint;
    qom::AppServices services{player, volume, power, &endpoint};
    services.trueClock = &clock;
    qom::App app(instance, clock, services, qom::NarrowToGbk(runDirectory),
                 qom::NarrowToGbk(exePath));
    if (app.Start(show)) result = qom::RunMessageLoop(app.Window());
  }
  return result;
}
