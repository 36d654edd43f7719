/*
 * Builds the message for a failed start by appending the path's bytes unchanged to a fixed text.
 */
#include "audio/play_failure.h"

#include "common/gbk_literals.h"

namespace qom {

std::string PlayFailureText(PlayOutcome outcome, const std::string& path) {
  switch (outcome) {
    case PlayOutcome::kFileMissing: return "音乐文件不存在，无法播放：" + path;
    case PlayOutcome::kNotPlayable: return "音乐文件无法播放（不是MP3）：" + path;
    // Listed instead of a default, so compilers can warn about an unhandled new outcome.
    case PlayOutcome::kPlaying:
    case PlayOutcome::kNothingAsked:
    case PlayOutcome::kNoDevice: break;
  }
  return {};
}

}  // namespace qom
