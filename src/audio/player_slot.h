// The process-wide music player: one current playback at a time, each playing
// one file a number of times through a PCM decoder and an audio output.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "audio/music_player.h"
#include "audio/pcm.h"
#include "audio/player_clock.h"
#include "common/thread_hooks.h"

namespace qom {

class Playback;

// Whether a file is there at a path (GBK), to tell a missing file from one
// that cannot be decoded.
using FileCheck = std::function<bool(const std::string& path)>;

// The one current-playback slot behind the operations the program calls.
// Any thread may call them at any time. A playback's own threads never take
// the slot's locks, so discarding a playback (stop, join) cannot deadlock
// with them.
class PlayerSlot final : public MusicPlayer {
 public:
  // Without fileExists, a file that gives no decoder counts as missing.
  // Each playback's thread runs threadHooks first and last (its COM).
  PlayerSlot(PcmDecoderFactory decoders, AudioOutputFactory outputs, FileCheck fileExists = {},
             PlayerTiming timing = {}, ThreadHooks threadHooks = {});
  ~PlayerSlot() override;  // discards the current playback
  PlayerSlot(const PlayerSlot&) = delete;
  PlayerSlot& operator=(const PlayerSlot&) = delete;

  PlayResult PlayMusic(int32_t loopCount, const std::string& path) override;
  void EndMusic() override;
  int32_t GetPlayState() override;
  uint64_t CurrentStart() override;
  // The arm is used by the next PlayMusic with the same path and repeat
  // count; a PlayMusic with other arguments leaves it armed.
  void ArmMusic(int32_t loopCount, const std::string& path, int32_t startsInMs,
                std::function<void()> beforeSound = {}) override;
  void DropArmedMusic() override;
  void SetEndListener(std::function<void()> listener) override;

 private:
  struct Arm {
    std::string path;
    uint32_t repeats = 0;
    std::shared_ptr<Playback> playback;
  };

  void RemovePlayback();
  void RemoveArm();

  const PcmDecoderFactory _decoders;
  const AudioOutputFactory _outputs;
  const FileCheck _fileExists;
  const PlayerTiming _timing;
  const ThreadHooks _threadHooks;
  std::mutex _playCalls;  // one PlayMusic at a time: a playback is discarded once
  std::mutex _slotLock;   // guards _current and _currentStart only; held for moments
  std::shared_ptr<Playback> _current;
  uint64_t _currentStart = 0;
  uint64_t _lastStart = 0;  // under _playCalls
  Arm _arm;  // under _playCalls
  // Shared with every playback, which calls it from its thread at its end.
  struct EndListener {
    std::mutex lock;
    std::function<void()> listener;
    void Tell() {
      std::lock_guard hold(lock);
      if (listener) listener();
    }
  };
  const std::shared_ptr<EndListener> _endListener = std::make_shared<EndListener>();
};

}  // namespace qom
