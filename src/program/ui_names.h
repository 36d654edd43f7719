// The parts of the main window that the commands name: the tab pages, the
// task menu's items and captions, the Open dialog's texts. The window design
// builds the window from these same names. All texts are GBK.
#pragma once

#include "common/gbk_literals.h"

namespace qom {

inline constexpr int kTabPageCount = 5;
inline constexpr int kHomePage = 0, kAddPage = 1, kSettingsPage = 2, kCalendarPage = 3;
inline constexpr int kZonesPage = 4;

// The task list's pop-up menu: item ids, and the two captions of the
// test-playback item.
inline constexpr int kMenuEditTask = 2001, kMenuTestMusic = 2003, kMenuDeleteTask = 2005;
inline constexpr const char* kTestMusicCaption = "测试音乐";
inline constexpr const char* kStopMusicCaption = "停止播放";

// The notification-area icon's menu.
inline constexpr int kTrayMenuShowWindow = 2101, kTrayMenuStopPlayback = 2102, kTrayMenuExit = 2103;

// The open-file dialog of the music import.
inline constexpr const char* kOpenDialogTitle = "请选择播放文件（.MP3）";
inline constexpr const char* kOpenDialogFilterName = "MP3文件（.mp3）";
inline constexpr const char* kOpenDialogFilterPattern = "*.mp3";

}  // namespace qom
