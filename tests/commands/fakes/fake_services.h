// Fakes of the clock, the log, the music player and the session volume.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "audio/music_player.h"
#include "audio/session_volume.h"
#include "common/clock.h"
#include "common/log_sink.h"
#include "journal.h"

namespace qom::fakes {

class FixedClock : public Clock {
 public:
  LocalTime Now() const override { return now; }
  int64_t MonotonicMs() const override { return 0; }

  LocalTime now{2018, 5, 9, 15, 30, 0, 0};
};

class FakeLog : public LogSink {
 public:
  explicit FakeLog(Journal& journal) : _journal(journal) {}
  void AppendLog(const std::string& text) override {
    lines.push_back(text);
    _journal.Add("log");
  }

  std::vector<std::string> lines;

 private:
  Journal& _journal;
};

inline std::string PlayCall(int32_t loopCount, const std::string& path) {
  return "PlayMusic(" + std::to_string(loopCount) + ", " + path + ")";
}
inline std::string PauseCall() { return "PauseMusic()"; }
inline std::string VolumeCall(uint32_t processId, float level) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(level));  // exact for a float
  return "SetSessionVolume(" + std::to_string(processId) + ", " + text + ")";
}

// Keeps a play state as the real player does: playing after PlayMusic,
// paused after PauseMusic of a playing player.
class FakePlayer : public MusicPlayer {
 public:
  explicit FakePlayer(Journal& journal) : _journal(journal) {}
  void PlayMusic(int32_t loopCount, const std::string& path) override {
    _journal.Add(PlayCall(loopCount, path));
    state = 1;
  }
  void PauseMusic() override {
    _journal.Add(PauseCall());
    if (state == 1) state = -1;
  }
  int32_t GetPlayState() override { return state; }

  int32_t state = 0;

 private:
  Journal& _journal;
};

class FakeVolume : public SessionVolume {
 public:
  explicit FakeVolume(Journal& journal) : _journal(journal) {}
  int32_t SetSessionVolume(uint32_t processId, float level) override {
    _journal.Add(VolumeCall(processId, level));
    return 1;
  }

 private:
  Journal& _journal;
};

}  // namespace qom::fakes
