// The music player with the real MP3 decoder and a recording output.
#include "audio/player_slot.h"

#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/acm_decoder_win.h"
#include "audio/capture_output.h"
#include "audio_fixtures_win.h"
#include "support/open_gate.h"

namespace qom {
namespace {

using namespace std::chrono_literals;
// Long enough for a loaded machine: the waits end as soon as their condition holds, so a passing
// run does not spend this time.
constexpr auto kPatience = 20s;  // a deadline against hanging only

// Gives the expected PCM by the same decoder factory that the player gets, so the tests can
// compare sample for sample. A file that cannot be opened gives an empty vector, which SetUp
// rejects.
std::vector<int16_t> DecodeAll(const std::string& path) {
  std::vector<int16_t> samples;
  std::unique_ptr<PcmDecoder> decoder = AcmDecoderFactory()(path);
  if (!decoder) return samples;
  PcmChunk chunk;
  while (decoder->Decode(chunk)) samples.insert(samples.end(), chunk.samples.begin(), chunk.samples.end());
  return samples;
}

std::vector<int16_t> Repeated(const std::vector<int16_t>& samples, int times) {
  std::vector<int16_t> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), samples.begin(), samples.end());
  return all;
}

// Polls every millisecond and gives false once the deadline has passed. State 0 also shows between
// two repetitions, so a 0 alone does not prove that the music has ended; the tests first wait for
// samples or look a second time.
bool WaitForState(MusicPlayer& player, int32_t wanted) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (player.GetPlayState() != wanted) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Sleep(1);
  }
  return true;
}

// The real decoder, with a gate that can hold a chosen open.
class GatedDecoders : public fakes::OpenGate {
 public:
  GatedDecoders() : OpenGate(kPatience) {}
  // The returned function keeps a pointer to this object, so the object must outlive every player
  // that uses it. The gate comes before the open, so a held open has not touched the file yet.
  PcmDecoderFactory Factory() {
    return [this](const std::string& path) {
      PassGate();
      return AcmDecoderFactory()(path);
    };
  }
};

class WinPlayerTest : public ::testing::Test {
 protected:
  // The tone is copied into the scratch folder because one test deletes it. The empty checks
  // matter: with no expected samples, the comparisons and the half-way holds would prove nothing.
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(test::CopyFileGbk(test::ToneFixture("tone_1k.mp3"), tone));
    toneSamples = DecodeAll(tone);
    otherSamples = DecodeAll(other);
    ASSERT_FALSE(toneSamples.empty());
    ASSERT_FALSE(otherSamples.empty());
  }

  // The order of the members counts: tone is built from folder, and slot from decoders and
  // recorder. Destruction runs backwards, so slot goes first, while the gate and the recorder its
  // factories point to still exist.
  test::ScratchFolder folder;
  const std::string tone = folder / "ring.mp3";
  const std::string other = test::ReaderFixture("mpeg2_22k_mono_cbr.mp3");
  std::vector<int16_t> toneSamples, otherSamples;
  GatedDecoders decoders;
  CaptureRecorder recorder;
  PlayerSlot slot{decoders.Factory(), recorder.Factory()};
};

class WinLoopCountTest : public WinPlayerTest, public ::testing::WithParamInterface<int> {};

TEST_P(WinLoopCountTest, GivesThatManyCopiesOfTheFilesPcm) {
  const int copies = GetParam();
  slot.PlayMusic(copies, tone);
  // This wait only shows that enough samples came. The exact comparison after state 0 also catches
  // a repetition too many: for 3 copies, a fourth would make the recording longer than expected.
  ASSERT_TRUE(recorder.WaitForSamples(toneSamples.size() * copies, kPatience));
  ASSERT_TRUE(WaitForState(slot, 0));
  EXPECT_EQ(recorder.Samples(), Repeated(toneSamples, copies));
  for (const CaptureRecorder::Write& w : recorder.Writes()) EXPECT_EQ(w.format, (PcmFormat{44100, 1}));
}

INSTANTIATE_TEST_SUITE_P(Counts, WinLoopCountTest, ::testing::Values(1, 3));

TEST_F(WinPlayerTest, EndlessPlaysUntilDiscarded) {
  slot.PlayMusic(-1, tone);
  ASSERT_TRUE(recorder.WaitForSamples(toneSamples.size() * 4, kPatience));
  // A loop count of 0 discards the music although the path is valid. The sample count is taken
  // after the call returns, so any later growth means that the old music still writes.
  slot.PlayMusic(0, tone);
  EXPECT_EQ(slot.GetPlayState(), 0);
  const size_t atDiscard = recorder.SampleCount();
  Sleep(50);
  EXPECT_EQ(recorder.SampleCount(), atDiscard);
  const std::vector<int16_t> kept = recorder.Samples();
  // Only the first four repetitions are compared, because the discard can fall anywhere in a later
  // one.
  EXPECT_EQ(std::vector<int16_t>(kept.begin(), kept.begin() + toneSamples.size() * 4),
            Repeated(toneSamples, 4));
}

TEST_F(WinPlayerTest, PauseStopsThePcmAndReportsPaused) {
  // Holding the output half way through the file makes sure the pause meets music that is still
  // playing, however fast the decoder runs.
  recorder.HoldAfter(toneSamples.size() / 2);
  slot.PlayMusic(1, tone);
  ASSERT_TRUE(recorder.WaitUntilHeld(kPatience));
  slot.EndMusic();
  EXPECT_EQ(slot.GetPlayState(), -1);
  const size_t atPause = recorder.SampleCount();
  // The hold must go before the second count: a held output could not grow anyway, and the
  // unchanged count would say nothing about the pause.
  recorder.ReleaseHold();
  Sleep(50);
  EXPECT_EQ(recorder.SampleCount(), atPause);
  EXPECT_EQ(slot.GetPlayState(), -1);
}

struct StopCase {
  const char* name;
  int loopCount;
  const char* path;  // nullptr: a file that does not exist
};

class WinStopTest : public WinPlayerTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(WinStopTest, StopsTheOldMusicAndGivesZero) {
  const StopCase c = GetParam();
  recorder.HoldAfter(toneSamples.size() / 2);
  slot.PlayMusic(-1, tone);
  ASSERT_TRUE(recorder.WaitUntilHeld(kPatience));
  // Only nullptr is replaced here, since the scratch folder is not known when the table of cases
  // is built. The empty path is passed on as it is.
  slot.PlayMusic(c.loopCount, c.path ? std::string(c.path) : folder / "gone.mp3");
  EXPECT_EQ(slot.GetPlayState(), 0);
  EXPECT_EQ(recorder.StopCount(), 1);
  EXPECT_EQ(recorder.CloseCount(), 1);
  // Still the one output of the old music: a call that had started anything would have made a
  // second.
  EXPECT_EQ(recorder.OutputsMade(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, WinStopTest,
                         ::testing::Values(StopCase{"MissingFile", 1, nullptr},
                                           StopCase{"EmptyPath", 1, ""},
                                           StopCase{"LoopCountZero", 0, "ring.mp3"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WinPlayerTest, PlayMusicWhilePausedStartsTheNewFile) {
  recorder.HoldAfter(toneSamples.size() / 2);
  slot.PlayMusic(-1, tone);
  ASSERT_TRUE(recorder.WaitUntilHeld(kPatience));
  slot.EndMusic();
  const size_t atPause = recorder.SampleCount();
  recorder.ReleaseHold();
  slot.PlayMusic(1, other);
  // The recorder counts on across outputs, so the new file's samples come on top of those written
  // before the pause.
  ASSERT_TRUE(recorder.WaitForSamples(atPause + otherSamples.size(), kPatience));
  ASSERT_TRUE(WaitForState(slot, 0));
  const std::vector<int16_t> all = recorder.Samples();
  // Everything after the pause must be the new file; a leftover of the paused one would shift the
  // comparison and fail it.
  EXPECT_EQ(std::vector<int16_t>(all.begin() + atPause, all.end()), otherSamples);
  EXPECT_EQ(recorder.Writes().back().format, (PcmFormat{22050, 1}));
}

TEST_F(WinPlayerTest, IsStoppedBetweenRepetitions) {
  // One and a half repetitions: the hold falls in the middle of the second one, where state 1 can
  // be read without a race.
  recorder.HoldAfter(toneSamples.size() + toneSamples.size() / 2);
  // The second open is the one for the second repetition. The decoding in SetUp does not count, as
  // it bypasses this gate.
  decoders.GateOpen(2);
  slot.PlayMusic(2, tone);
  ASSERT_TRUE(decoders.WaitUntilGated());
  EXPECT_EQ(slot.GetPlayState(), 0);
  decoders.ReleaseGate();
  ASSERT_TRUE(recorder.WaitUntilHeld(kPatience));
  EXPECT_EQ(slot.GetPlayState(), 1);
  recorder.ReleaseHold();
  ASSERT_TRUE(WaitForState(slot, 0));
  EXPECT_EQ(recorder.Samples(), Repeated(toneSamples, 2));
}

TEST_F(WinPlayerTest, FileDeletedWhileRepeatingStopsAfterTheCurrentRepetition) {
  recorder.HoldAfter(toneSamples.size() / 2);
  slot.PlayMusic(3, tone);
  ASSERT_TRUE(recorder.WaitUntilHeld(kPatience));
  // This happens with the file half played, so a handle that denies deletion would fail the test
  // here.
  ASSERT_TRUE(test::DeleteFileGbk(tone)) << "the playing file could not be deleted, error "
                                         << GetLastError();
  recorder.ReleaseHold();
  ASSERT_TRUE(WaitForState(slot, 0));
  // The first 0 may be the gap between repetitions; a second look after a pause tells that from
  // the end.
  Sleep(50);
  EXPECT_EQ(slot.GetPlayState(), 0);
  EXPECT_EQ(recorder.Samples(), toneSamples);
  // One open for the repetition that played and one that failed on the deleted file. The third
  // repetition is not tried.
  EXPECT_EQ(decoders.Opens(), 2);
}

int ThreadsOfThisProcess() {
  // A thread snapshot covers the whole system whatever process id is passed, so the loop filters
  // by owner.
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry{};
  // Thread32First fails unless the size is set beforehand.
  entry.dwSize = sizeof entry;
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  }
  CloseHandle(snapshot);
  return count;
}

DWORD HandlesOfThisProcess() {
  DWORD count = 0;
  GetProcessHandleCount(GetCurrentProcess(), &count);
  return count;
}

TEST_F(WinPlayerTest, ManyThreadsCallingAtRandomLeaveNoThreadOrHandleBehind) {
  const std::vector<std::string> paths{tone, other, test::ReaderFixture("wav_renamed.mp3"),
                                       folder / "missing.mp3", ""};
  const std::vector<int> loops{-1, 0, 1, 3, -4};
  CaptureRecorder counting(0);
  // The slot lives inside the lambda and is destroyed after the joins, so the counts taken after a
  // round include its clean-up.
  auto stress = [&](int callers, int callsEach) {
    PlayerSlot shared(AcmDecoderFactory(), counting.Factory());
    std::vector<std::thread> threads;
    std::atomic<int> badStates{0};
    for (int t = 0; t < callers; ++t) {
      threads.emplace_back([&, t] {
        // Fixed seeds give each thread the same calls in every run; only the interleaving varies.
        std::mt19937 random(77 + t);
        for (int i = 0; i < callsEach; ++i) {
          switch (random() % 3) {
            case 0: shared.PlayMusic(loops[random() % loops.size()], paths[random() % paths.size()]); break;
            case 1: shared.EndMusic(); break;
            default: {
              const int32_t s = shared.GetPlayState();
              if (s < -1 || s > 1) ++badStates;
            }
          }
        }
      });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(badStates, 0);
  };
  stress(2, 20);  // the codec and the C runtime settle their own threads and handles
  const int threadsBefore = ThreadsOfThisProcess();
  const DWORD handlesBefore = HandlesOfThisProcess();
  stress(6, 1000);
  EXPECT_EQ(counting.CloseCount(), counting.OutputsMade());
  // About a third of the 6000 calls are PlayMusic, many with a missing file or a count of 0. The
  // floor makes sure that enough music really started for the leak checks to mean something.
  EXPECT_GT(counting.OutputsMade(), 300);
  EXPECT_EQ(ThreadsOfThisProcess(), threadsBefore);
  EXPECT_EQ(HandlesOfThisProcess(), handlesBefore);
}

}  // namespace
}  // namespace qom
