// The process-wide music player as the rest of the program calls it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qom {

// What a PlayMusic found to play.
enum class PlayOutcome {
  kPlaying,        // the music plays
  kNothingAsked,   // a loop count of 0 or an empty path: nothing was to play
  kFileMissing,    // no file at the path
  kNotPlayable,    // a file that holds no sound the decoder can play (not an MP3)
  kNoDevice,       // no sound device to play on
};

// What GetPlayState gives.
inline constexpr int32_t kPlayStatePlaying = 1;
inline constexpr int32_t kPlayStatePaused = -1;
inline constexpr int32_t kPlayStateStopped = 0;  // or no player

struct PlayResult {
  PlayOutcome outcome = PlayOutcome::kNothingAsked;
  // This start's number, as CurrentStart gives it while the player holds it.
  uint64_t start = 0;
};

class MusicPlayer {
 public:
  virtual ~MusicPlayer() = default;
  // Discards the current player, then plays path loopCount times (<= -1:
  // endlessly; 0 or an empty path: nothing). Returns once playback started.
  virtual PlayResult PlayMusic(int32_t loopCount, const std::string& path) = 0;
  // Ends the current music where it is, if it plays: it falls silent at
  // once and nothing resumes it. The player reads paused until the next
  // PlayMusic.
  virtual void EndMusic() = 0;
  // kPlayStatePlaying, kPlayStatePaused or kPlayStateStopped.
  virtual int32_t GetPlayState() = 0;
  // The number of the start whose music the player holds now (playing,
  // paused or played to its end): that of the last PlayMusic; 0 before the
  // first. Each PlayMusic gets a new one.
  virtual uint64_t CurrentStart() = 0;

  // Gets a PlayMusic with these arguments ready ahead of its start, due in
  // startsInMs: the file opened, its first sound decoded, the device open
  // and fed silence, so that the music begins at the start by the device's
  // clock and the PlayMusic only takes it over. Whatever plays meanwhile
  // goes on playing; a later ArmMusic replaces the arm. beforeSound, when
  // given, runs on the arm's own thread as it begins to feed the device
  // (shortly before the start), before any sample is written to it.
  virtual void ArmMusic(int32_t loopCount, const std::string& path, int32_t startsInMs,
                        std::function<void()> beforeSound = {}) = 0;
  // Closes (and silences) an arm that no PlayMusic used.
  virtual void DropArmedMusic() = 0;
  // Called on a playback's own thread whenever a playback ends (played to
  // its end, failed, paused or discarded); none: nobody is told. Replaces
  // the one before; once it returns the old one is not called any more.
  virtual void SetEndListener(std::function<void()> listener) = 0;
};

}  // namespace qom
