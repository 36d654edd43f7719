// The window and the tray icon: whichever goes, the other stays.
#include "program/tray_presence.h"

#include <gtest/gtest.h>

namespace qom {
namespace {

// Checks the rule that the user can reach the program through the window or the icon at any
// moment. TrayPresence is told what happened to the icon, and answers whether the window may hide
// and whether a hidden one must come back.
TEST(TrayPresence, TheWindowHidesOnMinimisingOnlyWhileTheIconShows) {
  TrayPresence presence;
  EXPECT_FALSE(presence.HideOnMinimize()) << "before the icon was added";
  presence.IconAdded(false);
  EXPECT_FALSE(presence.HideOnMinimize()) << "the shell refused the icon";
  presence.IconAdded(true);
  EXPECT_TRUE(presence.HideOnMinimize());
  presence.IconRemoved();
  EXPECT_FALSE(presence.HideOnMinimize());
}

TEST(TrayPresence, AHiddenWindowShowsWhenTheIconDoesNotComeBack) {
  const struct {
    const char* what;
    bool readded;
    bool windowHidden;
    bool mustShow;
  } cases[] = {
      {"back, window hidden", true, true, false},
      {"back, window shown", true, false, false},
      {"not back, window hidden", false, true, true},
      {"not back, window shown", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TrayPresence presence;
    presence.IconAdded(true);
    // A new taskbar starts without the icon, so the earlier IconAdded(true) no longer counts until
    // the icon is added again.
    presence.TaskbarRecreated();
    EXPECT_TRUE(presence.MustShowWindow(true)) << "between the new taskbar and the new icon";
    presence.IconAdded(c.readded);
    EXPECT_EQ(presence.IconShown(), c.readded);
    // Only "not back, window hidden" demands the window: there neither would be left on the
    // screen.
    EXPECT_EQ(presence.MustShowWindow(c.windowHidden), c.mustShow);
  }
}

}  // namespace
}  // namespace qom
