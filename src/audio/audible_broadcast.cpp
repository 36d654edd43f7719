#include "audio/audible_broadcast.h"

#include "common/gbk_literals.h"

namespace qom {

std::vector<std::string> AudibleBroadcast::BeforeTaskStarts() {
  std::vector<std::string> messages;
  if (!_enabled || !_endpoint) return messages;
  std::lock_guard lock(_mutex);
  const std::optional<EndpointLevel> now = _endpoint->Read();
  if (!now) return messages;
  // A second task while the first one's change stands finds our own
  // setting: the user's stays the one to go back to.
  if (now->muted && _endpoint->SetMuted(false)) {
    if (!_usersMute) _usersMute = true;
    messages.push_back("    系统音量已静音，已为广播取消静音");
  }
  if (now->level < kLowestBroadcastLevel && _endpoint->SetLevel(kLowestBroadcastLevel)) {
    if (!_usersLevel) _usersLevel = now->level;
    messages.push_back("    系统音量过低，已调至20%");
  }
  if (_usersMute || _usersLevel) _startPending = true;
  return messages;
}

void AudibleBroadcast::AfterPlaybackEnds() {
  std::lock_guard lock(_mutex);
  _startPending = false;
  if (!_endpoint) return;
  // Muted first, so the way back to a low level is not heard.
  if (_usersMute) _endpoint->SetMuted(*_usersMute);
  if (_usersLevel) _endpoint->SetLevel(*_usersLevel);
  _usersMute.reset();
  _usersLevel.reset();
}

bool AudibleBroadcast::Raised() const {
  std::lock_guard lock(_mutex);
  return _usersMute || _usersLevel;
}

PlayResult PlaybackEndWatch::PlayMusic(int32_t loopCount, const std::string& path) {
  std::lock_guard lock(_playing);
  const PlayResult result = _player.PlayMusic(loopCount, path);
  _broadcast.StartDone();
  // A start that plays nothing has no end to tell: it ends here.
  if (result.outcome != PlayOutcome::kPlaying && _broadcast.Raised() &&
      _player.GetPlayState() != kPlayStatePlaying) {
    _broadcast.AfterPlaybackEnds();
  }
  return result;
}

void PlaybackEndWatch::EndMusic() {
  _player.EndMusic();
  _broadcast.AfterPlaybackEnds();
}

void PlaybackEndWatch::Poll() {
  std::lock_guard lock(_playing);
  if (!_broadcast.Raised() || _broadcast.StartPending()) return;
  if (_player.GetPlayState() != kPlayStatePlaying) _broadcast.AfterPlaybackEnds();
}

}  // namespace qom
