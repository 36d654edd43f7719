// Fakes for the scheduler tests. Player, volume, log, power control and the
// power-off setting all write into one ordered list, so the order of calls
// across them can be compared as a whole.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "audio/music_player.h"
#include "audio/session_volume.h"
#include "common/clock.h"
#include "common/log_sink.h"
#include "schedule/minute_check.h"
#include "schedule/power_control.h"

namespace qom::fakes {

class CallList {
 public:
  void Add(std::string call) {
    std::lock_guard lock(_mutex);
    _calls.push_back(std::move(call));
  }
  std::vector<std::string> Calls() const {
    std::lock_guard lock(_mutex);
    return _calls;
  }
  void Clear() {
    std::lock_guard lock(_mutex);
    _calls.clear();
  }

 private:
  mutable std::mutex _mutex;
  std::vector<std::string> _calls;
};

// The texts the fakes record, for building expected lists.
inline std::string PlayCall(int32_t loopCount, const std::string& path) {
  return "PlayMusic(" + std::to_string(loopCount) + ", " + path + ")";
}
inline std::string PauseCall() { return "PauseMusic()"; }
inline std::string VolumeCall(uint32_t processId, float level) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(level));  // exact for a float
  return "SetSessionVolume(" + std::to_string(processId) + ", " + text + ")";
}
inline std::string LogCall(const std::string& line) { return "AppendLog(" + line + ")"; }
inline std::string ShutDownCall() { return "ShutDownComputer()"; }

class RecordingPlayer : public MusicPlayer {
 public:
  explicit RecordingPlayer(CallList& calls) : _calls(calls) {}
  void PlayMusic(int32_t loopCount, const std::string& path) override {
    _calls.Add(PlayCall(loopCount, path));
  }
  void PauseMusic() override { _calls.Add(PauseCall()); }
  int32_t GetPlayState() override { return 0; }

 private:
  CallList& _calls;
};

class RecordingVolume : public SessionVolume {
 public:
  explicit RecordingVolume(CallList& calls) : _calls(calls) {}
  int32_t SetSessionVolume(uint32_t processId, float level) override {
    _calls.Add(VolumeCall(processId, level));
    return 1;
  }

 private:
  CallList& _calls;
};

class RecordingLog : public LogSink {
 public:
  explicit RecordingLog(CallList& calls) : _calls(calls) {}
  void AppendLog(const std::string& text) override { _calls.Add(LogCall(text)); }

 private:
  CallList& _calls;
};

class RecordingPowerControl : public PowerControl {
 public:
  explicit RecordingPowerControl(CallList& calls) : _calls(calls) {}
  void ShutDownComputer() override { _calls.Add(ShutDownCall()); }

 private:
  CallList& _calls;
};

// Records each read, so a test sees which parts of the setting were looked at.
class RecordingPowerOffSetting : public PowerOffSetting {
 public:
  explicit RecordingPowerOffSetting(CallList& calls) : _calls(calls) {}
  void Set(bool enabled, std::string hourText, std::string minuteText) {
    _enabled = enabled;
    _hourText = std::move(hourText);
    _minuteText = std::move(minuteText);
  }
  bool Enabled() override {
    _calls.Add("Enabled()");
    return _enabled;
  }
  std::string HourText() override {
    _calls.Add("HourText()");
    return _hourText;
  }
  std::string MinuteText() override {
    _calls.Add("MinuteText()");
    return _minuteText;
  }

 private:
  CallList& _calls;
  bool _enabled = false;
  std::string _hourText;
  std::string _minuteText;
};

// A clock the test sets. With secondsPerRead, every Now() moves it on by
// that many seconds after answering (whole minutes and days are not carried;
// keep readings within one minute).
class FakeClock : public Clock {
 public:
  void Set(const LocalTime& now, int64_t monotonicMs) {
    std::lock_guard lock(_mutex);
    _now = now;
    _monotonicMs = monotonicMs;
  }
  void SetSecondsPerRead(int seconds) {
    std::lock_guard lock(_mutex);
    _secondsPerRead = seconds;
  }
  LocalTime Now() const override {
    std::lock_guard lock(_mutex);
    const LocalTime answer = _now;
    _now.second += _secondsPerRead;
    return answer;
  }
  int64_t MonotonicMs() const override {
    std::lock_guard lock(_mutex);
    return _monotonicMs;
  }

 private:
  mutable std::mutex _mutex;
  mutable LocalTime _now;
  int64_t _monotonicMs = 0;
  int _secondsPerRead = 0;
};

inline LocalTime At(int year, int month, int day, int hour, int minute, int second = 0,
                    int millisecond = 0) {
  LocalTime time;
  time.year = year;
  time.month = month;
  time.day = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  time.millisecond = millisecond;
  return time;
}

}  // namespace qom::fakes
