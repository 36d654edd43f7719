// The session volume: records each level and answers as the real one does
// once it reached the session list.
#pragma once

#include <cstdint>
#include <string>

#include "audio/session_volume.h"
#include "call_journal.h"

namespace qom::fakes {

inline std::string VolumeCall(uint32_t processId, float level) {
  return Call("SetSessionVolume", processId, level);
}

class FakeSessionVolume : public SessionVolume {
 public:
  explicit FakeSessionVolume(CallJournal& journal) : _journal(journal) {}
  int32_t SetSessionVolume(uint32_t processId, float level) override {
    _journal.Add(VolumeCall(processId, level));
    return 1;
  }

 private:
  CallJournal& _journal;
};

}  // namespace qom::fakes
