// One playback: one file played a number of times through a PCM decoder and
// an audio output, on a thread of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "audio/pcm.h"
#include "audio/player_clock.h"
#include "common/thread_hooks.h"

namespace qom {

enum class PlayStart { kStarted, kNothingToPlay, kNoDevice };

// A play list of one path, played repeatCount times (0: endlessly). NewPlay
// opens the file on the caller's thread; the playback's own thread then feeds
// the output, follows the end of each repetition and opens the file again for
// the next one, so a file deleted meanwhile ends the playback after the
// repetition in progress. The next repetition is opened as soon as the last
// samples of one are queued, while the device still plays them, and its first
// samples follow them in the same buffers: the device never runs dry at a
// seam. An armed playback is made ahead of its start: it decodes its first
// sound, then, shortly before the start, writes silence until it and the
// music after it, so that the music begins at the start by the device's
// clock, however late the thread that calls Go wakes. The playback's thread
// runs the hooks first and last.
class Playback {
 public:
  using StartTime = PlayerClock::TimePoint;
  Playback(std::string path, uint32_t repeatCount, PcmDecoderFactory decoders, AudioOutputFactory outputs,
           PlayerTiming timing, ThreadHooks threadHooks, std::optional<StartTime> startAt = std::nullopt,
           std::function<void()> beforeSound = {});
  ~Playback() { Discard(); }
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  // Called on the playback's thread as it ends; set before NewPlay.
  void TellEndTo(std::function<void()> onEnded) { _onEnded = std::move(onEnded); }
  PlayStart NewPlay();
  // The start an armed playback was made for has come: it is playing. Comes
  // once at most.
  void Go();
  void Pause();
  // As GetPlayState gives it.
  int32_t PlayState() const;
  // Stops the sound at once, ends the playback's thread and closes the output.
  void Discard();

 private:
  enum class State {
    kStopped,         // not started, played to its end, or given up
    kArmed,           // made ahead of its start, which has not come
    kPlaying,
    kBetweenRepeats,  // the file is being opened again for its next repetition
    kPaused,
    kDiscarded,
  };
  enum class FileEnd { kPlayedThrough, kNothingPlayed, kAbandoned };

  void Run(std::unique_ptr<PcmDecoder> decoder) noexcept;
  void PlayRepeats(std::unique_ptr<PcmDecoder> decoder);
  FileEnd FeedFile(PcmDecoder& decoder, PcmChunk* first);
  void PlayOut();
  bool WriteOrRecover(std::span<const int16_t> samples);
  bool DrainOrRecover();
  bool AwaitDevice();
  bool WriteSilenceUntilStart();
  bool Reopen(const PcmFormat& format);
  void StopAfterOutputFailure();

  const std::string _path;
  const uint32_t _repeatCount;
  const PcmDecoderFactory _decoders;
  const AudioOutputFactory _outputs;
  const PlayerTiming _timing;
  const ThreadHooks _threadHooks;
  const std::optional<StartTime> _startAt;
  const std::function<void()> _beforeSound;  // an armed playback's, before its first write

  // Guards every change of _state, so that a pause, a go, a discard and the
  // thread's own steps never interleave. The thread never holds it while it
  // blocks on the output or the decoder.
  std::mutex _lock;
  std::condition_variable _wake;  // a discard, a pause or a go
  std::atomic<State> _state{State::kStopped};  // read without the lock
  std::unique_ptr<AudioOutput> _output;
  PcmFormat _outputFormat;
  std::function<void()> _onEnded;
  std::thread _thread;
  bool _closed = false;  // by the first Discard
};

}  // namespace qom
