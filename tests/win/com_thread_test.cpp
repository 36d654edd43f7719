// COM as the program's threads have it: OLE on the UI thread, the
// multithreaded apartment on the scheduler's and each playback's thread,
// each set up by the thread's start and kept until its end.
#include "common/com_thread_win.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "audio/acm_decoder_win.h"
#include "audio/capture_output.h"
#include "audio/player_slot.h"
#include "audio_fixtures_win.h"

namespace qom {
namespace {

struct Apartment {
  HRESULT result = E_FAIL;
  APTTYPE type = APTTYPE_CURRENT;
  APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
};

Apartment ThisThreadsApartment() {
  Apartment apartment;
  apartment.result = CoGetApartmentType(&apartment.type, &apartment.qualifier);
  return apartment;
}

bool InSingleThreadedApartment(const Apartment& a) {
  return a.result == S_OK && (a.type == APTTYPE_STA || a.type == APTTYPE_MAINSTA);
}

// A thread of its own, and not in the process's multithreaded apartment by
// default (a thread without COM counts as in it while another thread is).
bool InOwnMultithreadedApartment(const Apartment& a) {
  return a.result == S_OK && a.type == APTTYPE_MTA && a.qualifier == APTTYPEQUALIFIER_NONE;
}

TEST(ComThread, TheUiThreadHasOleInASingleThreadedApartmentUntilItsEnd) {
  std::thread([] {
    ASSERT_EQ(ThisThreadsApartment().result, CO_E_NOTINITIALIZED);
    {
      const OleForThisThread ole;
      EXPECT_TRUE(InSingleThreadedApartment(ThisThreadsApartment()));
    }
    EXPECT_EQ(ThisThreadsApartment().result, CO_E_NOTINITIALIZED);
  }).join();
}

TEST(ComThread, TheOtherThreadsJoinTheMultithreadedApartmentUntilTheirEnd) {
  std::thread([] {
    ASSERT_EQ(ThisThreadsApartment().result, CO_E_NOTINITIALIZED);
    InitializeComForThisThread();
    EXPECT_TRUE(InOwnMultithreadedApartment(ThisThreadsApartment()));
    UninitializeComForThisThread();
    EXPECT_EQ(ThisThreadsApartment().result, CO_E_NOTINITIALIZED);
  }).join();
}

// A thread already in another apartment keeps it: the start fails there, and
// its end must not take away what the thread had.
TEST(ComThread, AnEndUndoesOnlyAStartThatSucceeded) {
  std::thread([] {
    const OleForThisThread ole;
    InitializeComForThisThread();
    UninitializeComForThisThread();
    EXPECT_TRUE(InSingleThreadedApartment(ThisThreadsApartment()));
  }).join();
}

// What an armed start runs on its playback's thread (the volumes) finds COM
// there, set up by the thread's start as the program's player does it.
TEST(ComThread, AnArmedStartsSetUpRunsWithTheMultithreadedApartment) {
  CaptureRecorder recorder;
  std::optional<Apartment> seen;
  {
    PlayerSlot slot(AcmDecoderFactory(), recorder.Factory(), {}, {},
                    {.onThreadStart = &InitializeComForThisThread, .onThreadEnd = &UninitializeComForThisThread});
    const std::string tone = test::ToneFixture("tone_1k.mp3");
    slot.ArmMusic(1, tone, 0, [&] { seen = ThisThreadsApartment(); });
    slot.PlayMusic(1, tone);
    ASSERT_TRUE(recorder.WaitForSamples(1, std::chrono::seconds(20)));
  }  // the slot joins the playback's thread
  ASSERT_TRUE(seen.has_value()) << "the armed start's set-up did not run";
  EXPECT_TRUE(InOwnMultithreadedApartment(*seen));
  EXPECT_EQ(ThisThreadsApartment().result, CO_E_NOTINITIALIZED) << "the test's own thread got COM";
}

}  // namespace
}  // namespace qom
