#include "audio/player.h"

#include <atomic>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace qom {

// One playback: a play list of one path, played repeatCount times (0:
// endlessly). NewPlay opens the file on the caller's thread; the player's own
// thread then feeds the output, follows the end of each repetition and opens
// the file again for the next one, so a file deleted meanwhile ends the
// playback after the repetition in progress.
class Player {
 public:
  Player(std::string path, uint32_t repeatCount, PcmDecoderFactory decoders,
         AudioOutputFactory outputs)
      : _path(std::move(path)),
        _repeatCount(repeatCount),
        _decoders(std::move(decoders)),
        _outputs(std::move(outputs)) {}
  ~Player() { Discard(); }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  void NewPlay();
  void Pause();
  int32_t PlayState() const;
  // Stops the sound at once, ends the player's thread and closes the output.
  void Discard();

 private:
  enum class State { kStopped, kPlaying, kPaused };
  enum class FileEnd { kPlayedThrough, kNothingPlayed, kAbandoned };

  void Run(std::unique_ptr<PcmDecoder> decoder) noexcept;
  void PlayRepeats(std::unique_ptr<PcmDecoder> decoder);
  FileEnd PlayFile(PcmDecoder& decoder);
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
  std::atomic<State> _state{State::kStopped};  // read without the lock
  bool _discarded = false;
  std::unique_ptr<AudioOutput> _output;
  PcmFormat _outputFormat;
  std::thread _thread;
  bool _closed = false;
};

void Player::NewPlay() {
  std::unique_ptr<PcmDecoder> decoder = _decoders(_path);
  if (!decoder) return;  // cannot be played: stays stopped, nothing reported
  _output = _outputs();
  if (!_output) return;
  _outputFormat = decoder->Format();
  // No device: nothing can be heard, so the player does not pretend to play.
  if (!_output->Open(_outputFormat)) return;
  _state = State::kPlaying;
  try {
    _thread = std::thread(&Player::Run, this, std::move(decoder));
  } catch (const std::system_error&) {
    _state = State::kStopped;
  }
}

void Player::Pause() {
  std::lock_guard<std::mutex> hold(_lock);
  if (_discarded || _state != State::kPlaying) return;
  _output->Pause();
  _state = State::kPaused;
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
}

void Player::PlayRepeats(std::unique_ptr<PcmDecoder> decoder) {
  uint32_t repeats = _repeatCount;
  for (;;) {
    const FileEnd end = PlayFile(*decoder);
    decoder.reset();
    if (end == FileEnd::kAbandoned) return;
    {
      std::lock_guard<std::mutex> hold(_lock);
      if (_discarded || _state == State::kPaused) return;
      _state = State::kStopped;  // the file has ended
    }
    // A file that gave no sound at all would otherwise be reopened in a
    // tight loop when it repeats endlessly.
    if (end == FileEnd::kNothingPlayed) return;
    if (repeats == 1) return;
    if (repeats > 1) --repeats;
    decoder = _decoders(_path);
    if (!decoder) return;  // gone or broken since: stopped for good
    std::lock_guard<std::mutex> hold(_lock);
    if (_discarded) return;
    _state = State::kPlaying;
  }
}

Player::FileEnd Player::PlayFile(PcmDecoder& decoder) {
  PcmChunk chunk;
  bool played = false;
  while (decoder.Decode(chunk)) {
    if (chunk.samples.empty()) continue;
    if (!(chunk.format == _outputFormat) && !Reopen(chunk.format)) return FileEnd::kAbandoned;
    if (!_output->Write(chunk.samples)) {
      StopAfterOutputFailure();
      return FileEnd::kAbandoned;
    }
    played = true;
  }
  if (!_output->Drain()) {
    StopAfterOutputFailure();
    return FileEnd::kAbandoned;
  }
  return played ? FileEnd::kPlayedThrough : FileEnd::kNothingPlayed;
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

PlayerSlot::PlayerSlot(PcmDecoderFactory decoders, AudioOutputFactory outputs)
    : _decoders(std::move(decoders)), _outputs(std::move(outputs)) {}

PlayerSlot::~PlayerSlot() {
  std::lock_guard<std::mutex> serial(_playCalls);
  RemovePlayer();
}

void PlayerSlot::PlayMusic(int32_t loopCount, const std::string& path) {
  std::lock_guard<std::mutex> serial(_playCalls);
  RemovePlayer();  // first, whatever the arguments
  const std::optional<uint32_t> repeats = RepeatCountFor(loopCount);
  if (!repeats || path.empty()) return;
  auto player = std::make_shared<Player>(path, *repeats, _decoders, _outputs);
  player->NewPlay();
  std::lock_guard<std::mutex> hold(_slotLock);
  _current = std::move(player);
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

}  // namespace qom
