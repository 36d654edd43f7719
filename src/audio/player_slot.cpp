#include "audio/player_slot.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "audio/playback.h"

namespace qom {
namespace {

// 1 or more plays that many times, -1 and lower endlessly (0), 0 not at all.
std::optional<uint32_t> RepeatCountFor(int32_t loopCount) {
  if (loopCount == 0) return std::nullopt;
  if (loopCount < 0) return 0u;
  return static_cast<uint32_t>(loopCount);
}

}  // namespace

PlayerSlot::PlayerSlot(PcmDecoderFactory decoders, AudioOutputFactory outputs, FileCheck fileExists,
                       PlayerTiming timing, ThreadHooks threadHooks)
    : _decoders(std::move(decoders)),
      _outputs(std::move(outputs)),
      _fileExists(std::move(fileExists)),
      _timing(std::move(timing)),
      _threadHooks(std::move(threadHooks)) {}

PlayerSlot::~PlayerSlot() {
  std::lock_guard<std::mutex> serial(_playCalls);
  RemoveArm();
  RemovePlayback();
}

PlayResult PlayerSlot::PlayMusic(int32_t loopCount, const std::string& path) {
  std::lock_guard<std::mutex> serial(_playCalls);
  RemovePlayback();  // first, whatever the arguments
  PlayResult result{PlayOutcome::kNothingAsked, ++_lastStart};
  const std::optional<uint32_t> repeats = RepeatCountFor(loopCount);
  std::shared_ptr<Playback> playback;
  if (repeats && !path.empty()) {
    if (_arm.playback && _arm.path == path && _arm.repeats == *repeats) {
      playback = std::move(_arm.playback);
      _arm = {};
      playback->Go();
      result.outcome = PlayOutcome::kPlaying;
    } else {
      playback = std::make_shared<Playback>(path, *repeats, _decoders, _outputs, _timing, _threadHooks);
      playback->TellEndTo([listener = _endListener] { listener->Tell(); });
      switch (playback->NewPlay()) {
        case PlayStart::kStarted: result.outcome = PlayOutcome::kPlaying; break;
        case PlayStart::kNoDevice: result.outcome = PlayOutcome::kNoDevice; break;
        case PlayStart::kNothingToPlay:
          result.outcome =
              !_fileExists || !_fileExists(path) ? PlayOutcome::kFileMissing : PlayOutcome::kNotPlayable;
          playback.reset();
          break;
      }
    }
  }
  std::lock_guard<std::mutex> hold(_slotLock);
  _current = std::move(playback);
  _currentStart = result.start;
  return result;
}

// An arm that cannot be made (no file, no device) is simply not there: the
// PlayMusic then does everything itself, and reports what it finds.
void PlayerSlot::ArmMusic(int32_t loopCount, const std::string& path, int32_t startsInMs,
                          std::function<void()> beforeSound) {
  const auto startAt = _timing.clock->Now() + std::chrono::milliseconds(std::max(startsInMs, 0));
  std::lock_guard<std::mutex> serial(_playCalls);
  RemoveArm();
  const std::optional<uint32_t> repeats = RepeatCountFor(loopCount);
  if (!repeats || path.empty()) return;
  auto playback =
      std::make_shared<Playback>(path, *repeats, _decoders, _outputs, _timing, _threadHooks, startAt,
                                 std::move(beforeSound));
  playback->TellEndTo([listener = _endListener] { listener->Tell(); });
  if (playback->NewPlay() != PlayStart::kStarted) return;
  _arm = {path, *repeats, std::move(playback)};
}

void PlayerSlot::DropArmedMusic() {
  std::lock_guard<std::mutex> serial(_playCalls);
  RemoveArm();
}

// Under _playCalls. The armed playback never was in the slot, so discarding
// it needs no slot lock.
void PlayerSlot::RemoveArm() {
  std::shared_ptr<Playback> old = std::move(_arm.playback);
  _arm = {};
  if (old) old->Discard();
}

// Takes the playback out of the slot under the slot lock, then stops and
// joins it outside, so the lock is never held while a playback's thread is
// waited for.
void PlayerSlot::RemovePlayback() {
  std::shared_ptr<Playback> old;
  {
    std::lock_guard<std::mutex> hold(_slotLock);
    old = std::move(_current);
  }
  if (old) old->Discard();
}

// A PlayMusic running meanwhile may discard the playback this call holds; its
// pause then does nothing, as if it had come before.
void PlayerSlot::EndMusic() {
  std::shared_ptr<Playback> playback;
  {
    std::lock_guard<std::mutex> hold(_slotLock);
    playback = _current;
  }
  if (playback) playback->Pause();
}

int32_t PlayerSlot::GetPlayState() {
  std::lock_guard<std::mutex> hold(_slotLock);
  return _current ? _current->PlayState() : kPlayStateStopped;
}

uint64_t PlayerSlot::CurrentStart() {
  std::lock_guard<std::mutex> hold(_slotLock);
  return _currentStart;
}

void PlayerSlot::SetEndListener(std::function<void()> listener) {
  std::lock_guard hold(_endListener->lock);
  _endListener->listener = std::move(listener);
}

}  // namespace qom
