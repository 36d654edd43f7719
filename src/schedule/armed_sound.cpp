/*
 * Runs the set-up once under a lock; the stored messages, even an empty list, mark it as done.
 */
#include "schedule/armed_sound.h"

namespace qom {

std::vector<std::string> ArmedSoundSetup::Run(bool* ranHere) {
  std::lock_guard lock(_mutex);
  if (ranHere) *ranHere = !_messages;
  if (!_messages) _messages = _setUp ? _setUp() : std::vector<std::string>{};
  return *_messages;
}

bool ArmedSoundSetup::Ran() const {
  std::lock_guard lock(_mutex);
  return _messages.has_value();
}

}  // namespace qom
