// What the user is told when a start finds a file it cannot sound: the log
// line after the start line and the box of a test playback say the same.
#pragma once

#include <string>

#include "audio/music_player.h"

namespace qom {

// "音乐文件不存在，无法播放：" or "音乐文件无法播放（不是MP3）：" followed by
// the path; "" for any other outcome.
std::string PlayFailureText(PlayOutcome outcome, const std::string& path);

}  // namespace qom
