// The default render device's volume: a mute state and a level that the
// test sets, a device that can be missing, and calls that can fail. Each
// change that went through is recorded in the journal.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "audio/endpoint_volume.h"
#include "call_journal.h"

namespace qom::fakes {

inline std::string SetMutedCall(bool muted) { return Call("SetMuted", muted ? "true" : "false"); }
inline std::string SetLevelCall(float level) { return Call("SetLevel", level); }

class FakeEndpointVolume : public EndpointVolume {
 public:
  explicit FakeEndpointVolume(CallJournal& journal) : _journal(journal) {}

  std::optional<EndpointLevel> Read() override {
    std::lock_guard lock(_mutex);
    if (missing || failRead) return std::nullopt;
    return now;
  }
  bool SetMuted(bool muted) override {
    std::lock_guard lock(_mutex);
    if (missing || failSetMuted) return false;
    now.muted = muted;
    _journal.Add(SetMutedCall(muted));
    return true;
  }
  bool SetLevel(float level) override {
    std::lock_guard lock(_mutex);
    if (missing || failSetLevel) return false;
    now.level = level;
    _journal.Add(SetLevelCall(level));
    return true;
  }

  // Set by the test before the code runs.
  EndpointLevel now;
  bool missing = false;
  bool failRead = false;
  bool failSetMuted = false;
  bool failSetLevel = false;

 private:
  CallJournal& _journal;
  std::mutex _mutex;
};

}  // namespace qom::fakes
