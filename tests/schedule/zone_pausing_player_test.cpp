#include "schedule/zone_pausing_player.h"

#include <gtest/gtest.h>

#include "schedule/journal_zone_bell.h"
#include "support/call_journal.h"
#include "support/fake_player.h"

namespace qom {
namespace {

using namespace fakes;

// The menus' stop pauses the music, then the zones; everything else goes
// to the player alone, and before the zones exist the stop is the player's.
TEST(ZonePausingPlayer, TheMenusStopEndsTheZonesToo) {
  CallJournal calls;
  FakePlayer player(calls);
  JournalZoneBell zones(calls);
  ZonePausingPlayer menus(player);
  menus.EndMusic();
  menus.SetZones(&zones);
  menus.PlayMusic(2, "a.mp3");
  menus.ArmMusic(1, "b.mp3", 3000);
  menus.DropArmedMusic();
  menus.EndMusic();
  EXPECT_EQ(calls.Entries(), (std::vector<std::string>{EndMusicCall(), PlayCall(2, "a.mp3"), ArmCall(1, "b.mp3"),
                                                       DropArmCall(), EndMusicCall(), Call("ZoneStop")}));
  EXPECT_EQ(menus.CurrentStart(), player.CurrentStart());
}

}  // namespace
}  // namespace qom
