#include "audio/player.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace qom {
namespace {

// How often a playback whose device went away looks for it again.
constexpr auto kReopenInterval = std::chrono::seconds(1);
// How long before its start an armed player begins to feed the device
// silence: enough to fill the device's buffers before the music, short
// enough that a busy moment of the feeding thread cannot starve the device
// (each starved moment would push the music later).
constexpr auto kSilenceLead = std::chrono::milliseconds(250);

}  // namespace

enum class PlayStart { kStarted, kNothingToPlay, kNoDevice };

// One playback: a play list of one path, played repeatCount times (0:
// endlessly). NewPlay opens the file on the caller's thread; the player's own
// thread then feeds the output, follows the end of each repetition and opens
// the file again for the next one, so a file deleted meanwhile ends the
// playback after the repetition in progress. The next repetition is opened
// as soon as the last samples of one are queued, while the device still
// plays them, and its first samples follow them in the same buffers: the
// device never runs dry at a seam. An armed player is made ahead
// of its start: it decodes its first sound, then, shortly before the start,
// writes silence until it and the music after it, so that the music begins at the start by
// the device's clock, however late the thread that calls Go wakes.
class Player {
 public:
  using StartTime = std::chrono::steady_clock::time_point;
  Player(std::string path, uint32_t repeatCount, PcmDecoderFactory decoders,
         AudioOutputFactory outputs, std::optional<StartTime> startAt = std::nullopt,
         std::function<void()> beforeSound = {})
      : _path(std::move(path)),
        _repeatCount(repeatCount),
        _decoders(std::move(decoders)),
        _outputs(std::move(outputs)),
        _startAt(startAt),
        _beforeSound(std::move(beforeSound)) {}
  ~Player() { Discard(); }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  PlayStart NewPlay();
  // The start an armed player was made for has come: it is playing.
  void Go();
  void Pause();
  int32_t PlayState() const;
  // Stops the sound at once, ends the player's thread and closes the output.
  void Discard();

 private:
  enum class State { kStopped, kPlaying, kPaused };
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

  // Guards _discarded and every change of _state, so that a pause, a discard
  // and the thread's own steps never interleave. The thread never holds it
  // while it blocks on the output or the decoder.
  std::mutex _lock;
  std::condition_variable _wake;  // a discard, a pause or a go
  std::atomic<State> _state{State::kStopped};  // read without the lock
  bool _discarded = false;
  bool _betweenRepeats = false;  // the file is being opened again for its next repetition
  const std::optional<StartTime> _startAt;
  const std::function<void()> _beforeSound;  // an armed player's, before its first write
  bool _went = false;      // Go came
  bool _finished = false;  // the thread has nothing more to do
  std::unique_ptr<AudioOutput> _output;
  PcmFormat _outputFormat;
  std::thread _thread;
  bool _closed = false;
};

PlayStart Player::NewPlay() {
  std::unique_ptr<PcmDecoder> decoder = _decoders(_path);
  if (!decoder) return PlayStart::kNothingToPlay;  // stays stopped
  _output = _outputs();
  if (!_output) return PlayStart::kNoDevice;
  _outputFormat = decoder->Format();
  // No device: nothing can be heard, so the player does not pretend to play.
  if (!_output->Open(_outputFormat)) return PlayStart::kNoDevice;
  if (!_startAt) _state = State::kPlaying;
  try {
    _thread = std::thread(&Player::Run, this, std::move(decoder));
  } catch (const std::system_error&) {
    _state = State::kStopped;
    return PlayStart::kNothingToPlay;
  }
  return PlayStart::kStarted;
}

void Player::Go() {
  std::lock_guard<std::mutex> hold(_lock);
  if (_discarded || _went) return;
  _went = true;
  // A thread that already gave up (its decoder failed) leaves it stopped.
  if (!_finished) _state = State::kPlaying;
  _wake.notify_all();
}

void Player::Pause() {
  std::lock_guard<std::mutex> hold(_lock);
  // Between two repetitions the state reads stopped, but the music goes on
  // (the device still plays the end of the last one): it is paused too.
  if (_discarded || !(_state == State::kPlaying || (_state == State::kStopped && _betweenRepeats))) return;
  _output->Pause();
  _state = State::kPaused;
  _wake.notify_all();
}

int32_t Player::PlayState() const {
  switch (_state.load()) {
    case State::kPlaying: return 1;
    case State::kPaused: return -1;
    case State::kStopped: break;
  }
  return 0;
}

void Player::Discard() {
  {
    std::lock_guard<std::mutex> hold(_lock);
    _discarded = true;
    if (_output) _output->Stop();
    _wake.notify_all();
  }
  if (_thread.joinable()) _thread.join();
  if (_output && !_closed) _output->Close();
  _closed = true;
}

// The thread's entry: nothing may unwind out of it (that ends the program).
// A decoder or an output that throws (out of memory) ends the play.
void Player::Run(std::unique_ptr<PcmDecoder> decoder) noexcept {
  try {
    PlayRepeats(std::move(decoder));
  } catch (...) {
    try {
      std::lock_guard<std::mutex> hold(_lock);
      _state = State::kStopped;
    } catch (...) {
      _state = State::kStopped;  // the lock itself failed: stopped all the same
    }
  }
  try {
    std::lock_guard<std::mutex> hold(_lock);
    _finished = true;
  } catch (...) {
    _finished = true;
  }
}

void Player::PlayRepeats(std::unique_ptr<PcmDecoder> decoder) {
  uint32_t repeats = _repeatCount;
  PcmChunk first;
  bool haveFirst = false;
  if (_startAt) {
    do {
      haveFirst = decoder->Decode(first);
    } while (haveFirst && first.samples.empty());
    {
      std::unique_lock<std::mutex> hold(_lock);
      _wake.wait_until(hold, *_startAt - kSilenceLead, [this] { return _discarded; });
      if (_discarded) return;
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
    {
      std::lock_guard<std::mutex> hold(_lock);
      if (_discarded || _state == State::kPaused) return;
      _state = State::kStopped;  // the file has ended, as far as its feeding goes
      _betweenRepeats = true;
    }
    if (repeats > 1) --repeats;
    decoder = _decoders(_path);
    {
      std::lock_guard<std::mutex> hold(_lock);
      _betweenRepeats = false;
      // A pause that came while the file was opened again ends the music
      // here: the task's end must not be lost in that moment.
      if (_discarded || _state == State::kPaused) return;
      if (decoder) _state = State::kPlaying;
    }
    if (!decoder) return PlayOut();  // gone or broken since: stopped for good
  }
}

// Writes the whole file without waiting for it to be heard, so that what
// follows it can be queued behind it.
Player::FileEnd Player::FeedFile(PcmDecoder& decoder, PcmChunk* first) {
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
void Player::PlayOut() {
  if (!DrainOrRecover()) return StopAfterOutputFailure();
  std::lock_guard<std::mutex> hold(_lock);
  if (!_discarded && _state != State::kPaused) _state = State::kStopped;
}

// The device plays what it is given at its own steady pace from the first
// write on, so the silence written now lasts exactly until the start.
bool Player::WriteSilenceUntilStart() {
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
      *_startAt - std::chrono::steady_clock::now());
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
bool Player::WriteOrRecover(std::span<const int16_t> samples) {
  while (!_output->Write(samples)) {
    if (!AwaitDevice()) return false;
  }
  return true;
}

bool Player::DrainOrRecover() {
  while (!_output->Drain()) {
    if (!AwaitDevice()) return false;
  }
  return true;
}

// Closes the failed device and tries to open it again once a second, for as
// long as the playback is meant to go on: a pause (the end of the task) or a
// discard ends the search, and returns false. Nobody else waits meanwhile:
// the lock is let go during each wait.
bool Player::AwaitDevice() {
  std::unique_lock<std::mutex> hold(_lock);
  // A stopped output (a discard) or a paused one is no lost device.
  if (_discarded || _state != State::kPlaying) return false;
  _output->Close();
  for (;;) {
    _wake.wait_for(hold, kReopenInterval,
                   [this] { return _discarded || _state != State::kPlaying; });
    if (_discarded || _state != State::kPlaying) return false;
    if (_output->Open(_outputFormat)) return true;
  }
}

// The stream changed its sample rate or channels: let the old format play
// out, then open the output again for the new one.
bool Player::Reopen(const PcmFormat& format) {
  if (!_output->Drain()) {
    StopAfterOutputFailure();
    return false;
  }
  std::lock_guard<std::mutex> hold(_lock);
  if (_discarded || _state == State::kPaused) return false;
  if (!_output->Open(format)) {
    _state = State::kStopped;
    return false;
  }
  _outputFormat = format;
  return true;
}

// The output gave up: after a discard the state no longer matters, a paused
// player stays paused, a playing one has nothing left to play.
void Player::StopAfterOutputFailure() {
  std::lock_guard<std::mutex> hold(_lock);
  if (!_discarded && _state == State::kPlaying) _state = State::kStopped;
}

namespace {

// 1 or more plays that many times, -1 and lower endlessly (0), 0 not at all.
std::optional<uint32_t> RepeatCountFor(int32_t loopCount) {
  if (loopCount == 0) return std::nullopt;
  if (loopCount < 0) return 0u;
  return static_cast<uint32_t>(loopCount);
}

}  // namespace

PlayerSlot::PlayerSlot(PcmDecoderFactory decoders, AudioOutputFactory outputs, FileCheck fileExists)
    : _decoders(std::move(decoders)), _outputs(std::move(outputs)), _fileExists(std::move(fileExists)) {}

PlayerSlot::~PlayerSlot() {
  std::lock_guard<std::mutex> serial(_playCalls);
  RemoveArm();
  RemovePlayer();
}

PlayResult PlayerSlot::PlayMusic(int32_t loopCount, const std::string& path) {
  std::lock_guard<std::mutex> serial(_playCalls);
  RemovePlayer();  // first, whatever the arguments
  PlayResult result{PlayOutcome::kNothingAsked, ++_lastStart};
  const std::optional<uint32_t> repeats = RepeatCountFor(loopCount);
  std::shared_ptr<Player> player;
  if (repeats && !path.empty()) {
    if (_arm.player && _arm.path == path && _arm.repeats == *repeats) {
      player = std::move(_arm.player);
      _arm = {};
      player->Go();
      result.outcome = PlayOutcome::kPlaying;
    } else {
      player = std::make_shared<Player>(path, *repeats, _decoders, _outputs);
      switch (player->NewPlay()) {
        case PlayStart::kStarted: result.outcome = PlayOutcome::kPlaying; break;
        case PlayStart::kNoDevice: result.outcome = PlayOutcome::kNoDevice; break;
        case PlayStart::kNothingToPlay:
          result.outcome =
              !_fileExists || !_fileExists(path) ? PlayOutcome::kFileMissing : PlayOutcome::kNotPlayable;
          player.reset();
          break;
      }
    }
  }
  std::lock_guard<std::mutex> hold(_slotLock);
  _current = std::move(player);
  _currentStart = result.start;
  return result;
}

// An arm that cannot be made (no file, no device) is simply not there: the
// PlayMusic then does everything itself, and reports what it finds.
void PlayerSlot::ArmMusic(int32_t loopCount, const std::string& path, int32_t startsInMs,
                          std::function<void()> beforeSound) {
  const auto startAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(startsInMs, 0));
  std::lock_guard<std::mutex> serial(_playCalls);
  RemoveArm();
  const std::optional<uint32_t> repeats = RepeatCountFor(loopCount);
  if (!repeats || path.empty()) return;
  auto player = std::make_shared<Player>(path, *repeats, _decoders, _outputs, startAt, std::move(beforeSound));
  if (player->NewPlay() != PlayStart::kStarted) return;
  _arm = {path, *repeats, std::move(player)};
}

void PlayerSlot::DropArmedMusic() {
  std::lock_guard<std::mutex> serial(_playCalls);
  RemoveArm();
}

// Under _playCalls. The armed player never was in the slot, so discarding it
// needs no slot lock.
void PlayerSlot::RemoveArm() {
  std::shared_ptr<Player> old = std::move(_arm.player);
  _arm = {};
  if (old) old->Discard();
}

// Takes the player out of the slot under the slot lock, then stops and joins
// it outside, so the lock is never held while a player's thread is waited for.
void PlayerSlot::RemovePlayer() {
  std::shared_ptr<Player> old;
  {
    std::lock_guard<std::mutex> hold(_slotLock);
    old = std::move(_current);
  }
  if (old) old->Discard();
}

// A PlayMusic running meanwhile may discard the player this call holds; its
// Pause then does nothing, as if it had come before.
void PlayerSlot::PauseMusic() {
  std::shared_ptr<Player> player;
  {
    std::lock_guard<std::mutex> hold(_slotLock);
    player = _current;
  }
  if (player) player->Pause();
}

int32_t PlayerSlot::GetPlayState() {
  std::lock_guard<std::mutex> hold(_slotLock);
  return _current ? _current->PlayState() : 0;
}

uint64_t PlayerSlot::CurrentStart() {
  std::lock_guard<std::mutex> hold(_slotLock);
  return _currentStart;
}

}  // namespace qom
