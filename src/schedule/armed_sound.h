// The volume and the unmute of the start the player is armed for. They must
// be set before its first sample reaches the device, and the armed player
// feeds the device by itself from shortly before the boundary: so the arm's
// own thread sets them as it begins, and the start at the boundary takes
// what it did. Made once, by whichever comes first; the other waits for it.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace qom {

class ArmedSoundSetup {
 public:
  // setUp: unmutes and sets the session volume to level; returns the log
  // messages of what the unmute changed.
  ArmedSoundSetup(float level, std::function<std::vector<std::string>()> setUp)
      : _level(level), _setUp(std::move(setUp)) {}

  // Runs the set-up unless it ran; its messages either way. ranHere, when
  // given, tells whether this call ran it. Any thread.
  std::vector<std::string> Run(bool* ranHere = nullptr);
  bool Ran() const;
  // The session volume it sets.
  float Level() const { return _level; }

 private:
  const float _level;
  const std::function<std::vector<std::string>()> _setUp;
  mutable std::mutex _mutex;  // held while the set-up runs
  std::optional<std::vector<std::string>> _messages;
};

}  // namespace qom
