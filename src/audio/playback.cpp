#include "audio/playback.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>
#include <vector>

#include "audio/music_player.h"

namespace qom {
namespace {

// How long before its start an armed playback begins to feed the device
// silence: enough to fill the device's buffers before the music, short
// enough that a busy moment of the feeding thread cannot starve the device
// (each starved moment would push the music later).
constexpr auto kSilenceLead = std::chrono::milliseconds(250);

}  // namespace

Playback::Playback(std::string path, uint32_t repeatCount, PcmDecoderFactory decoders, AudioOutputFactory outputs,
                   PlayerTiming timing, ThreadHooks threadHooks, std::optional<StartTime> startAt,
                   std::function<void()> beforeSound)
    : _path(std::move(path)),
      _repeatCount(repeatCount),
      _decoders(std::move(decoders)),
      _outputs(std::move(outputs)),
      _timing(std::move(timing)),
      _threadHooks(std::move(threadHooks)),
      _startAt(startAt),
      _beforeSound(std::move(beforeSound)) {}

PlayStart Playback::NewPlay() {
  std::unique_ptr<PcmDecoder> decoder = _decoders(_path);
  if (!decoder) return PlayStart::kNothingToPlay;  // stays stopped
  _output = _outputs();
  if (!_output) return PlayStart::kNoDevice;
  _outputFormat = decoder->Format();
  // No device: nothing can be heard, so the playback does not pretend to play.
  if (!_output->Open(_outputFormat)) return PlayStart::kNoDevice;
  _state = _startAt ? State::kArmed : State::kPlaying;
  try {
    _thread = std::thread(&Playback::Run, this, std::move(decoder));
  } catch (const std::system_error&) {
    _state = State::kStopped;
    return PlayStart::kNothingToPlay;
  }
  return PlayStart::kStarted;
}

void Playback::Go() {
  std::lock_guard<std::mutex> hold(_lock);
  // A thread that already gave up (its decoder failed) leaves it stopped.
  // An armed playback may already be between its first two repetitions.
  if (_state == State::kArmed || _state == State::kBetweenRepeats) _state = State::kPlaying;
  _wake.notify_all();
}

void Playback::Pause() {
  std::lock_guard<std::mutex> hold(_lock);
  // Between two repetitions the state reads stopped, but the music goes on
  // (the device still plays the end of the last one): it is paused too.
  if (!(_state == State::kPlaying || _state == State::kBetweenRepeats)) return;
  _output->Pause();
  _state = State::kPaused;
  _wake.notify_all();
}

int32_t Playback::PlayState() const {
  switch (_state.load()) {
    case State::kPlaying: return kPlayStatePlaying;
    case State::kPaused: return kPlayStatePaused;
    case State::kStopped:
    case State::kArmed:
    case State::kBetweenRepeats:
    case State::kDiscarded: break;
  }
  return kPlayStateStopped;
}

void Playback::Discard() {
  {
    std::lock_guard<std::mutex> hold(_lock);
    _state = State::kDiscarded;
    if (_output) _output->Stop();
    _wake.notify_all();
  }
  if (_thread.joinable()) _thread.join();
  if (_output && !_closed) _output->Close();
  _closed = true;
}

// The thread's entry: nothing may unwind out of it (that ends the program).
// A decoder or an output that throws (out of memory) ends the play.
void Playback::Run(std::unique_ptr<PcmDecoder> decoder) noexcept {
  RunThreadHook(_threadHooks.onThreadStart);
  const auto stopUnlessDiscarded = [this] {
    State now = _state.load();
    while (now != State::kDiscarded && !_state.compare_exchange_weak(now, State::kStopped)) {
    }
  };
  try {
    PlayRepeats(std::move(decoder));
  } catch (...) {
    try {
      std::lock_guard<std::mutex> hold(_lock);
      stopUnlessDiscarded();
    } catch (...) {
      stopUnlessDiscarded();  // the lock itself failed: stopped all the same
    }
  }
  // The thread has nothing more to do: a start that comes now finds nothing
  // to play.
  try {
    std::lock_guard<std::mutex> hold(_lock);
    if (_state == State::kArmed) _state = State::kStopped;
  } catch (...) {
    State armed = State::kArmed;
    _state.compare_exchange_strong(armed, State::kStopped);
  }
  try {
    if (_onEnded) _onEnded();
  } catch (...) {
  }
  RunThreadHook(_threadHooks.onThreadEnd);
}

void Playback::PlayRepeats(std::unique_ptr<PcmDecoder> decoder) {
  uint32_t repeats = _repeatCount;
  PcmChunk first;
  bool haveFirst = false;
  if (_startAt) {
    do {
      haveFirst = decoder->Decode(first);
    } while (haveFirst && first.samples.empty());
    {
      std::unique_lock<std::mutex> hold(_lock);
      _timing.clock->WaitUntil(_wake, hold, *_startAt - kSilenceLead,
                               [this] { return _state == State::kDiscarded; });
      if (_state == State::kDiscarded) return;
    }
    // What the music needs set before it is heard (its volume) is set
    // before the device is given anything; the silence then counts the
    // time that took.
    if (_beforeSound) {
      try {
        _beforeSound();
      } catch (...) {
        // The music plays all the same.
      }
    }
    if (!WriteSilenceUntilStart()) return;
  }
  for (;;) {
    const FileEnd end = FeedFile(*decoder, haveFirst ? &first : nullptr);
    haveFirst = false;
    decoder.reset();
    if (end == FileEnd::kAbandoned) return;
    // A file that gave no sound at all would otherwise be reopened in a
    // tight loop when it repeats endlessly.
    if (end == FileEnd::kNothingPlayed || repeats == 1) return PlayOut();
    State before;
    {
      std::lock_guard<std::mutex> hold(_lock);
      before = _state;
      if (before == State::kDiscarded || before == State::kPaused) return;
      _state = State::kBetweenRepeats;  // the file has ended, as far as its feeding goes
    }
    if (repeats > 1) --repeats;
    decoder = _decoders(_path);
    {
      std::lock_guard<std::mutex> hold(_lock);
      // A pause that came while the file was opened again ends the music
      // here: the task's end must not be lost in that moment.
      if (_state == State::kDiscarded || _state == State::kPaused) return;
      // An armed playback whose start has not come keeps waiting for it
      // while the last repetition plays out.
      if (decoder) {
        _state = State::kPlaying;
      } else if (_state == State::kBetweenRepeats) {
        _state = before == State::kArmed ? State::kArmed : State::kStopped;
      }
    }
    if (!decoder) return PlayOut();  // gone or broken since: stopped for good
  }
}

// Writes the whole file without waiting for it to be heard, so that what
// follows it can be queued behind it.
Playback::FileEnd Playback::FeedFile(PcmDecoder& decoder, PcmChunk* first) {
  PcmChunk chunk;
  if (first) chunk = std::move(*first);
  bool played = false;
  while (first || decoder.Decode(chunk)) {
    first = nullptr;
    if (chunk.samples.empty()) continue;
    if (!(chunk.format == _outputFormat) && !Reopen(chunk.format)) return FileEnd::kAbandoned;
    if (!WriteOrRecover(chunk.samples)) {
      StopAfterOutputFailure();
      return FileEnd::kAbandoned;
    }
    played = true;
  }
  return played ? FileEnd::kPlayedThrough : FileEnd::kNothingPlayed;
}

// Nothing more follows: waits until the device has played everything, then
// the playback has ended.
void Playback::PlayOut() {
  if (!DrainOrRecover()) return StopAfterOutputFailure();
  std::lock_guard<std::mutex> hold(_lock);
  if (_state != State::kDiscarded && _state != State::kPaused) _state = State::kStopped;
}

// The device plays what it is given at its own steady pace from the first
// write on, so the silence written now lasts exactly until the start.
bool Playback::WriteSilenceUntilStart() {
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(*_startAt - _timing.clock->Now());
  if (left.count() <= 0) return true;
  const size_t channels = static_cast<size_t>(std::max(_outputFormat.channels, 1));
  size_t frames = static_cast<size_t>(left.count() * _outputFormat.sampleRate / 1000000);
  const size_t piece = static_cast<size_t>(std::max(_outputFormat.sampleRate / 20, 1));
  const std::vector<int16_t> silence(piece * channels, 0);
  while (frames > 0) {
    const size_t now = std::min(frames, piece);
    if (!_output->Write(std::span<const int16_t>(silence.data(), now * channels))) return false;
    frames -= now;
  }
  return true;
}

// A device that went away (unplugged, its driver failed) is looked for
// again until it is back; the piece that failed is then written again, so
// the music goes on from about where it was.
bool Playback::WriteOrRecover(std::span<const int16_t> samples) {
  while (!_output->Write(samples)) {
    if (!AwaitDevice()) return false;
  }
  return true;
}

bool Playback::DrainOrRecover() {
  while (!_output->Drain()) {
    if (!AwaitDevice()) return false;
  }
  return true;
}

// Closes the failed device and tries to open it again at every reopen
// interval, for as long as the playback is meant to go on: a pause (the end
// of the task) or a discard ends the search, and returns false. Nobody else
// waits meanwhile: the lock is let go during each wait.
bool Playback::AwaitDevice() {
  std::unique_lock<std::mutex> hold(_lock);
  // A stopped output (a discard) or a paused one is no lost device.
  if (_state != State::kPlaying) return false;
  _output->Close();
  for (;;) {
    _timing.clock->WaitUntil(_wake, hold, _timing.clock->Now() + _timing.reopenInterval,
                             [this] { return _state != State::kPlaying; });
    if (_state != State::kPlaying) return false;
    if (_output->Open(_outputFormat)) return true;
  }
}

// The stream changed its sample rate or channels: let the old format play
// out, then open the output again for the new one.
bool Playback::Reopen(const PcmFormat& format) {
  if (!_output->Drain()) {
    StopAfterOutputFailure();
    return false;
  }
  std::lock_guard<std::mutex> hold(_lock);
  if (_state == State::kDiscarded || _state == State::kPaused) return false;
  if (!_output->Open(format)) {
    _state = State::kStopped;
    return false;
  }
  _outputFormat = format;
  return true;
}

// The output gave up: after a discard the state no longer matters, a paused
// playback stays paused, a playing one has nothing left to play.
void Playback::StopAfterOutputFailure() {
  std::lock_guard<std::mutex> hold(_lock);
  if (_state == State::kPlaying) _state = State::kStopped;
}

}  // namespace qom
