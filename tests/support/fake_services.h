// The services the program window is given, faked into one journal: the
// player, the session volume, the power control and the system volume.
#pragma once

#include "call_journal.h"
#include "fake_endpoint_volume.h"
#include "fake_player.h"
#include "fake_power_control.h"
#include "fake_session_volume.h"

namespace qom::fakes {

struct FakeServices {
  CallJournal calls;
  FakePlayer player{calls};
  FakeSessionVolume volume{calls};
  FakePowerControl power{calls};
  FakeEndpointVolume endpoint{calls};
};

}  // namespace qom::fakes
