#include "audio/player_slot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/capture_output.h"
#include "audio/manual_player_clock.h"
#include "support/open_gate.h"

namespace qom {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 10s;  // only a deadline against hanging, never a measure
constexpr PcmFormat kStereo{44100, 2};
constexpr PcmFormat kMono{22050, 1};

// A file of the fake library: the chunks its decoder hands out.
struct FakeFile {
  std::vector<PcmChunk> chunks;
  bool throwsAtEnd = false;  // a decoder that runs out of memory after the last chunk
  std::vector<int16_t> AllSamples() const {
    std::vector<int16_t> all;
    for (const PcmChunk& c : chunks) all.insert(all.end(), c.samples.begin(), c.samples.end());
    return all;
  }
};

// Samples that differ from file to file and from place to place in a file,
// so a test sees which file it got and whether anything is missing.
FakeFile MakeFile(int16_t seed, size_t chunkCount, size_t samplesPerChunk = 256,
                  PcmFormat format = kStereo) {
  FakeFile file;
  int16_t value = seed;
  for (size_t c = 0; c < chunkCount; ++c) {
    PcmChunk chunk{format, {}};
    for (size_t i = 0; i < samplesPerChunk; ++i) chunk.samples.push_back(value++);
    file.chunks.push_back(std::move(chunk));
  }
  return file;
}

std::vector<int16_t> Repeated(const std::vector<int16_t>& samples, int times) {
  std::vector<int16_t> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), samples.begin(), samples.end());
  return all;
}

// Files by path, a decoder factory over them, and a gate that can stop a
// chosen open until the test lets it go.
class FakeLibrary : public fakes::OpenGate {
 public:
  FakeLibrary() : OpenGate(kPatience) {}
  void Add(const std::string& path, FakeFile file) {
    std::lock_guard<std::mutex> hold(_lock);
    _files[path] = std::move(file);
  }
  void Remove(const std::string& path) {
    std::lock_guard<std::mutex> hold(_lock);
    _files.erase(path);
  }

  PcmDecoderFactory Factory() {
    return [this](const std::string& path) { return Open(path); };
  }

  int LiveDecoders() const { return _live; }

 private:
  class Decoder final : public PcmDecoder {
   public:
    Decoder(FakeFile file, std::atomic<int>& live) : _file(std::move(file)), _live(live) { ++_live; }
    ~Decoder() override { --_live; }
    PcmFormat Format() const override {
      return _file.chunks.empty() ? kStereo : _file.chunks.front().format;
    }
    bool Decode(PcmChunk& chunk) override {
      if (_next >= _file.chunks.size()) {
        if (_file.throwsAtEnd) throw std::bad_alloc();
        return false;
      }
      chunk = _file.chunks[_next++];
      return true;
    }

   private:
    const FakeFile _file;
    std::atomic<int>& _live;
    size_t _next = 0;
  };

  std::unique_ptr<PcmDecoder> Open(const std::string& path) {
    PassGate();
    std::lock_guard<std::mutex> hold(_lock);
    auto found = _files.find(path);
    if (found == _files.end()) return nullptr;
    return std::make_unique<Decoder>(found->second, _live);
  }

  std::mutex _lock;
  std::map<std::string, FakeFile> _files;
  std::atomic<int> _live{0};
};

// Polls the play state until it has the wanted value or the deadline passes.
bool WaitForState(MusicPlayer& player, int32_t wanted) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (player.GetPlayState() != wanted) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() {
    library.Add("a.mp3", fileA);
    library.Add("b.mp3", fileB);
  }

  FakeLibrary library;
  CaptureRecorder recorder;
  const FakeFile fileA = MakeFile(1000, 8);
  const FakeFile fileB = MakeFile(-20000, 5);
  PlayerSlot slot{library.Factory(), recorder.Factory()};
  // A slot whose players go by a clock the test moves on.
  static constexpr std::chrono::milliseconds kReopenInterval{40};
  const std::shared_ptr<ManualPlayerClock> clock = std::make_shared<ManualPlayerClock>();
  PlayerSlot timed{library.Factory(), recorder.Factory(), {}, PlayerTiming{clock, kReopenInterval}};
};

TEST_F(PlayerTest, NothingPlaysBeforeTheFirstPlayMusic) {
  EXPECT_EQ(slot.GetPlayState(), 0);
  slot.EndMusic();
  EXPECT_EQ(recorder.OutputsMade(), 0);
}

TEST_F(PlayerTest, ADecoderThatThrowsEndsThePlayAndTheNextOnePlays) {
  FakeFile broken = MakeFile(500, 3);
  broken.throwsAtEnd = true;
  library.Add("broken.mp3", broken);
  slot.PlayMusic(-1, "broken.mp3");  // endless: only the failure ends it
  ASSERT_TRUE(recorder.WaitForSamples(broken.AllSamples().size(), kPatience));
  ASSERT_TRUE(WaitForState(slot, 0));
  EXPECT_EQ(library.Opens(), 1);

  slot.PlayMusic(1, "b.mp3");
  std::vector<int16_t> expected = broken.AllSamples();
  const std::vector<int16_t> b = fileB.AllSamples();
  expected.insert(expected.end(), b.begin(), b.end());
  ASSERT_TRUE(recorder.WaitForSamples(expected.size(), kPatience));
  ASSERT_TRUE(WaitForState(slot, 0));
  EXPECT_EQ(recorder.Samples(), expected);
}

struct LoopCase {
  int32_t loopCount;
  int copies;
};

class LoopCountTest : public PlayerTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopCountTest, PlaysTheFileThatManyTimesThenStaysStopped) {
  const LoopCase c = GetParam();
  slot.PlayMusic(c.loopCount, "a.mp3");
  const std::vector<int16_t> expected = Repeated(fileA.AllSamples(), c.copies);
  ASSERT_TRUE(recorder.WaitForSamples(expected.size(), kPatience));
  ASSERT_TRUE(WaitForState(slot, 0));
  EXPECT_EQ(recorder.Samples(), expected);
  EXPECT_EQ(library.Opens(), c.copies);  // opened again for every repetition
  EXPECT_EQ(recorder.OutputsMade(), 1);
  EXPECT_EQ(recorder.StopCount(), 0);  // ended by itself, not discarded

  // An ended player stays current but pausing it does nothing.
  slot.EndMusic();
  EXPECT_EQ(slot.GetPlayState(), 0);
  EXPECT_EQ(recorder.PauseCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, LoopCountTest,
                         ::testing::Values(LoopCase{1, 1}, LoopCase{2, 2}, LoopCase{3, 3},
                                           LoopCase{7, 7}));

// The player against a device that plays only when the test steps it, each
// step once the player waits for the device: the next repetition's first
// samples must already be queued behind the last ones of the one before, so
// the device never runs dry at a seam and hears the file's end followed by
// its start.
struct SeamCase {
  const char* name;
  int32_t loopCount;
  int copiesHeard;
  size_t chunks;
  size_t samplesPerChunk;
  size_t deviceRoom;  // samples the device holds queued
  size_t step;        // samples it plays per step
};

class SeamTest : public PlayerTest, public ::testing::WithParamInterface<SeamCase> {};

TEST_P(SeamTest, TheDeviceNeverRunsDryAtASeam) {
  const SeamCase c = GetParam();
  const FakeFile file = MakeFile(3, c.chunks, c.samplesPerChunk);
  library.Add("loop.mp3", file);
  recorder.SimulateDevice(c.deviceRoom);
  slot.PlayMusic(c.loopCount, "loop.mp3");
  const std::vector<int16_t> one = file.AllSamples();
  const std::vector<int16_t> expected = Repeated(one, c.copiesHeard);
  while (recorder.Heard().size() < expected.size()) {
    ASSERT_TRUE(recorder.WaitUntilFeederWaits(kPatience)) << "the player stopped feeding the device";
    recorder.PlayDevice(c.step);
  }
  const std::vector<int16_t> heard = recorder.Heard();
  const size_t edge = std::min<size_t>(one.size(), 64);
  for (int seam = 1; seam < c.copiesHeard; ++seam) {
    const auto at = heard.begin() + static_cast<std::ptrdiff_t>(seam * one.size());
    std::vector<int16_t> across(one.end() - static_cast<std::ptrdiff_t>(edge), one.end());
    across.insert(across.end(), one.begin(), one.begin() + static_cast<std::ptrdiff_t>(edge));
    EXPECT_EQ(std::vector<int16_t>(at - static_cast<std::ptrdiff_t>(edge), at + static_cast<std::ptrdiff_t>(edge)),
              across)
        << "seam " << seam;
  }
  EXPECT_EQ(std::vector<int16_t>(heard.begin(), heard.begin() + static_cast<std::ptrdiff_t>(expected.size())),
            expected);
  // Dry only where the music ends; an endless one has not ended yet.
  const std::vector<size_t> dryAtTheEnd =
      c.loopCount > 0 ? std::vector<size_t>{expected.size()} : std::vector<size_t>{};
  EXPECT_EQ(recorder.DryPoints(), dryAtTheEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeamTest,
    ::testing::Values(SeamCase{"ThreeTimes", 3, 3, 8, 256, 1024, 256},
                      SeamCase{"Endless", -1, 6, 8, 256, 1024, 256},
                      SeamCase{"StepsAcrossTheSeams", 4, 4, 7, 300, 900, 128},
                      SeamCase{"ChunksLargerThanTheDevice", 2, 2, 3, 3000, 1024, 512},
                      SeamCase{"FileShorterThanTheDevice", 5, 5, 1, 200, 1024, 256}),
    [](const auto& info) { return std::string(info.param.name); });

class EndlessTest : public PlayerTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(EndlessTest, RepeatsUntilTheNextPlayMusicDiscardsIt) {
  slot.PlayMusic(GetParam(), "a.mp3");
  const std::vector<int16_t> one = fileA.AllSamples();
  ASSERT_TRUE(recorder.WaitForSamples(one.size() * 12, kPatience));
  slot.PlayMusic(0, "");
  EXPECT_EQ(slot.GetPlayState(), 0);
  EXPECT_EQ(recorder.CloseCount(), 1);
  const size_t afterDiscard = recorder.SampleCount();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(recorder.SampleCount(), afterDiscard);  // its thread has ended
  const std::vector<int16_t> kept = recorder.Samples();
  ASSERT_GE(kept.size(), one.size() * 12);
  EXPECT_EQ(std::vector<int16_t>(kept.begin(), kept.begin() + one.size() * 12), Repeated(one, 12));
  EXPECT_EQ(library.LiveDecoders(), 0);
}

INSTANTIATE_TEST_SUITE_P(NegativeCounts, EndlessTest, ::testing::Values(-1, -5, INT32_MIN));

TEST_F(PlayerTest, PlayMusicReturnsWithTheOutputOpenAndThePlayerPlaying) {
  recorder.HoldAfter(0);
  slot.PlayMusic(1, "a.mp3");
  EXPECT_EQ(slot.GetPlayState(), 1);
  EXPECT_EQ(recorder.OpenCount(), 1);
}

TEST_F(PlayerTest, PauseHoldsTheSoundAndNothingResumesIt) {
  const size_t half = fileA.AllSamples().size() / 2;
  recorder.HoldAfter(half);
  slot.PlayMusic(1, "a.mp3");
  ASSERT_TRUE(recorder.WaitUntilHeld(kPatience));
  EXPECT_EQ(slot.GetPlayState(), 1);

  slot.EndMusic();
  EXPECT_EQ(slot.GetPlayState(), -1);
  EXPECT_EQ(recorder.PauseCount(), 1);
  const size_t atPause = recorder.SampleCount();
  recorder.ReleaseHold();
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(recorder.SampleCount(), atPause);
  EXPECT_EQ(slot.GetPlayState(), -1);

  slot.EndMusic();  // already paused: nothing more
  EXPECT_EQ(recorder.PauseCount(), 1);
  EXPECT_EQ(slot.GetPlayState(), -1);
}

TEST_F(PlayerTest, PlayMusicWhilePausedStartsTheNewFile) {
  recorder.HoldAfter(fileA.AllSamples().size() / 2);
  slot.PlayMusic(-1, "a.mp3");
  ASSERT_TRUE(recorder.WaitUntilHeld(kPatience));
  slot.EndMusic();
  const size_t before = recorder.SampleCount();
  recorder.ReleaseHold();

  slot.PlayMusic(1, "b.mp3");
  const std::vector<int16_t> b = fileB.AllSamples();
  ASSERT_TRUE(recorder.WaitForSamples(before + b.size(), kPatience));
  ASSERT_TRUE(WaitForState(slot, 0));
  const std::vector<int16_t> all = recorder.Samples();
  EXPECT_EQ(std::vector<int16_t>(all.begin() + before, all.end()), b);
  EXPECT_EQ(recorder.OutputsMade(), 2);
  EXPECT_EQ(recorder.StopCount(), 1);  // the paused one
}

// What replaces playing music: each stops the old music and plays nothing.
struct ReplaceCase {
  const char* name;
  int32_t loopCount;
  const char* path;
};

class ReplaceTest : public PlayerTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceTest, StopsTheOldMusicAndPlaysNothing) {
  const ReplaceCase c = GetParam();
  recorder.HoldAfter(fileA.AllSamples().size() / 2);
  slot.PlayMusic(-1, "a.mp3");
  ASSERT_TRUE(recorder.WaitUntilHeld(kPatience));
  ASSERT_EQ(slot.GetPlayState(), 1);

  slot.PlayMusic(c.loopCount, c.path);
  EXPECT_EQ(slot.GetPlayState(), 0);
  EXPECT_EQ(recorder.StopCount(), 1);
  EXPECT_EQ(recorder.CloseCount(), 1);
  EXPECT_EQ(recorder.OutputsMade(), 1);  // none for the replacement
  EXPECT_EQ(library.LiveDecoders(), 0);
  slot.EndMusic();
  EXPECT_EQ(recorder.PauseCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceTest,
    ::testing::Values(ReplaceCase{"MissingFile", 1, "missing.mp3"},
                      ReplaceCase{"MissingFileEndless", -1, "missing.mp3"},
                      ReplaceCase{"EmptyPath", 1, ""},
                      ReplaceCase{"LoopCountZero", 0, "b.mp3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, IsStoppedBetweenTwoRepetitions) {
  const size_t one = fileA.AllSamples().size();
  recorder.HoldAfter(one + one / 2);
  library.GateOpen(2);  // the second repetition's open
  slot.PlayMusic(2, "a.mp3");
  ASSERT_TRUE(library.WaitUntilGated());
  EXPECT_EQ(slot.GetPlayState(), 0);
  library.ReleaseGate();
  ASSERT_TRUE(recorder.WaitUntilHeld(kPatience));
  EXPECT_EQ(slot.GetPlayState(), 1);
  EXPECT_EQ(recorder.PauseCount(), 0);
  recorder.ReleaseHold();
  ASSERT_TRUE(WaitForState(slot, 0));
  EXPECT_EQ(recorder.Samples(), Repeated(fileA.AllSamples(), 2));
}

// The device still plays the end of the last repetition while the file is
// opened again: a task's end that falls into that moment stops the music
// for good, endless or not.
TEST_P(EndlessTest, APauseBetweenTwoRepetitionsStopsTheMusic) {
  library.GateOpen(2);  // the second repetition's open
  slot.PlayMusic(GetParam(), "a.mp3");
  ASSERT_TRUE(library.WaitUntilGated());
  EXPECT_EQ(slot.GetPlayState(), 0);
  slot.EndMusic();
  library.ReleaseGate();
  ASSERT_TRUE(WaitForState(slot, -1));
  EXPECT_EQ(recorder.PauseCount(), 1);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(recorder.Samples(), fileA.AllSamples()) << "a repetition followed the pause";
  EXPECT_EQ(library.Opens(), 2);
  EXPECT_EQ(slot.GetPlayState(), -1);
}

TEST_F(PlayerTest, FileDeletedWhileRepeatingStopsAfterTheCurrentRepetition) {
  recorder.HoldAfter(fileA.AllSamples().size() / 2);
  slot.PlayMusic(3, "a.mp3");
  ASSERT_TRUE(recorder.WaitUntilHeld(kPatience));
  library.Remove("a.mp3");
  recorder.ReleaseHold();
  ASSERT_TRUE(WaitForState(slot, 0));
  EXPECT_EQ(recorder.Samples(), fileA.AllSamples());
  EXPECT_EQ(library.Opens(), 2);  // the second repetition found no file
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(library.Opens(), 2);
  EXPECT_EQ(slot.GetPlayState(), 0);
}

TEST_F(PlayerTest, FileWithoutSoundIsNotReopenedEndlessly) {
  library.Add("silent.mp3", FakeFile{});
  slot.PlayMusic(-1, "silent.mp3");
  ASSERT_TRUE(WaitForState(slot, 0));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(library.Opens(), 1);
  EXPECT_EQ(recorder.SampleCount(), 0u);
}

TEST_F(PlayerTest, WithoutASoundDeviceNothingPlaysAndTheStateSaysSo) {
  recorder.SetOpenFails(true);
  slot.PlayMusic(-1, "a.mp3");
  EXPECT_EQ(slot.GetPlayState(), 0);
  slot.EndMusic();
  EXPECT_EQ(slot.GetPlayState(), 0);
  EXPECT_EQ(recorder.SampleCount(), 0u);
  EXPECT_EQ(recorder.PauseCount(), 0);

  // Once the device is back, the next PlayMusic is heard.
  recorder.SetOpenFails(false);
  slot.PlayMusic(1, "b.mp3");
  ASSERT_TRUE(recorder.WaitForSamples(fileB.AllSamples().size(), kPatience));
  EXPECT_EQ(recorder.CloseCount(), 1);
}

TEST_F(PlayerTest, ChangeOfFormatMidFileReopensTheOutput) {
  FakeFile mixed = MakeFile(0, 3, 256, kStereo);
  for (PcmChunk& c : MakeFile(5000, 2, 100, kMono).chunks) mixed.chunks.push_back(c);
  library.Add("mixed.mp3", mixed);
  slot.PlayMusic(1, "mixed.mp3");
  ASSERT_TRUE(recorder.WaitForSamples(mixed.AllSamples().size(), kPatience));
  ASSERT_TRUE(WaitForState(slot, 0));
  EXPECT_EQ(recorder.Samples(), mixed.AllSamples());
  EXPECT_EQ(recorder.OpenCount(), 2);
  const auto writes = recorder.Writes();
  ASSERT_EQ(writes.size(), 5u);
  EXPECT_EQ(writes[2].format, kStereo);
  EXPECT_EQ(writes[3].format, kMono);
}

TEST_F(PlayerTest, DestroyingTheSlotStopsAndJoinsThePlayer) {
  auto own = std::make_unique<PlayerSlot>(library.Factory(), recorder.Factory());
  recorder.HoldAfter(10);
  own->PlayMusic(-1, "a.mp3");
  ASSERT_TRUE(recorder.WaitUntilHeld(kPatience));
  own.reset();
  EXPECT_EQ(recorder.StopCount(), 1);
  EXPECT_EQ(recorder.CloseCount(), 1);
  EXPECT_EQ(library.LiveDecoders(), 0);
}

TEST_F(PlayerTest, DiscardingAPausedPlayerReleasesItsBlockedThread) {
  recorder.HoldAfter(10);
  slot.PlayMusic(-1, "a.mp3");
  ASSERT_TRUE(recorder.WaitUntilHeld(kPatience));
  slot.EndMusic();
  recorder.ReleaseHold();
  slot.PlayMusic(0, "a.mp3");
  EXPECT_EQ(recorder.CloseCount(), 1);
  EXPECT_EQ(library.LiveDecoders(), 0);
}

// Polls until the condition holds or the deadline passes.
template <typename Condition>
bool WaitUntil(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// An arm opens the file and the device ahead and feeds the device silence
// for the time left until its start, then the music from its first sample;
// the PlayMusic that uses it opens nothing more.
TEST_F(PlayerTest, AnArmedStartPlaysSilenceUntilItsStartThenTheMusic) {
  const PlayerClock::TimePoint start = clock->Now() + 1000ms;
  timed.ArmMusic(1, "b.mp3", 1000);
  ASSERT_TRUE(clock->WaitForWaitsBegun(1, kPatience));
  EXPECT_EQ(clock->LastDeadline(), start - 250ms) << "waits for the last quarter second before its start";
  EXPECT_EQ(recorder.SampleCount(), 0u) << "fed the device long before its start";
  EXPECT_EQ(recorder.OpenCount(), 1);
  EXPECT_EQ(timed.GetPlayState(), 0) << "the slot holds no player before the start";
  timed.PlayMusic(1, "b.mp3");
  EXPECT_EQ(recorder.OutputsMade(), 1);
  clock->Advance(900ms);  // the arm wakes a tenth of a second before its start
  const std::vector<int16_t> b = fileB.AllSamples();
  ASSERT_TRUE(WaitForState(timed, 0));
  const std::vector<int16_t> all = recorder.Samples();
  ASSERT_GT(all.size(), b.size());
  const size_t silence = all.size() - b.size();
  EXPECT_EQ(std::vector<int16_t>(all.begin() + static_cast<std::ptrdiff_t>(silence), all.end()), b);
  EXPECT_EQ(std::count(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(silence), 0),
            static_cast<std::ptrdiff_t>(silence));
  // Fed only in the last quarter second before the start, the time left
  // then: not the whole second of the lead.
  EXPECT_LE(silence, size_t{2 * 44100 / 4});
  EXPECT_GT(silence, 0u);
  EXPECT_EQ(silence % 2, 0u) << "silence of whole sample frames";
  EXPECT_EQ(silence, size_t{2 * 4410}) << "a tenth of a second of stereo silence at 44.1 kHz";
  EXPECT_EQ(recorder.OpenCount(), 1);
}

TEST_F(PlayerTest, ATestPlaybackGoesOnWhileArmed) {
  const FakeFile longFile = MakeFile(7, 40, 256);
  library.Add("long.mp3", longFile);
  recorder.HoldAfter(2000);
  slot.PlayMusic(1, "long.mp3");
  ASSERT_TRUE(recorder.WaitUntilHeld(kPatience));
  slot.ArmMusic(1, "b.mp3", 100);
  EXPECT_EQ(slot.GetPlayState(), 1);
  EXPECT_EQ(recorder.StopCount(), 0);
  recorder.ReleaseHold();
  ASSERT_TRUE(WaitForState(slot, 0));
  size_t testSamples = 0;
  for (const CaptureRecorder::Write& w : recorder.Writes()) {
    if (w.output == 0) testSamples += w.count;
  }
  EXPECT_EQ(testSamples, longFile.AllSamples().size()) << "the arm cut the test playback short";
  EXPECT_EQ(recorder.StopCount(), 0);
  slot.PlayMusic(1, "b.mp3");  // the start takes the arm over
  EXPECT_EQ(recorder.OutputsMade(), 2);
}

TEST_F(PlayerTest, AStartOfAnotherFileLeavesTheArmForItsOwnStart) {
  const std::vector<int16_t> a = fileA.AllSamples(), b = fileB.AllSamples();
  slot.ArmMusic(2, "b.mp3", 0);  // due now: its music comes at once
  ASSERT_TRUE(recorder.WaitForSamples(2 * b.size(), kPatience));
  slot.PlayMusic(2, "a.mp3");  // another file: not the armed start
  EXPECT_EQ(recorder.OutputsMade(), 2);
  ASSERT_TRUE(WaitForState(slot, 0));
  slot.PlayMusic(2, "b.mp3");
  EXPECT_EQ(recorder.OutputsMade(), 2) << "the armed start was not used";
  std::vector<int16_t> expected = Repeated(b, 2);
  for (const std::vector<int16_t>& more : {a, a}) expected.insert(expected.end(), more.begin(), more.end());
  EXPECT_EQ(recorder.Samples(), expected);
}

TEST_F(PlayerTest, ADroppedArmIsClosedAndAReplacedOneToo) {
  recorder.HoldAfter(0);  // the arms stay at their first write
  slot.ArmMusic(1, "a.mp3", 0);
  slot.ArmMusic(1, "b.mp3", 0);
  EXPECT_EQ(recorder.CloseCount(), 1);
  EXPECT_EQ(library.LiveDecoders(), 1);
  slot.DropArmedMusic();
  EXPECT_EQ(recorder.CloseCount(), 2);
  EXPECT_EQ(library.LiveDecoders(), 0);
  recorder.ReleaseHold();

  slot.PlayMusic(1, "b.mp3");  // starts on its own
  EXPECT_EQ(recorder.OutputsMade(), 3);
  ASSERT_TRUE(recorder.WaitForSamples(fileB.AllSamples().size(), kPatience));
  EXPECT_EQ(recorder.Samples(), fileB.AllSamples());
}

TEST_F(PlayerTest, AnArmIsClosedWithTheSlot) {
  auto own = std::make_unique<PlayerSlot>(library.Factory(), recorder.Factory());
  own->ArmMusic(1, "a.mp3", 0);
  own.reset();
  EXPECT_EQ(recorder.CloseCount(), 1);
  EXPECT_EQ(library.LiveDecoders(), 0);
}

// Each playback's thread runs the slot's hooks on itself (the program's COM):
// the start before anything of the music, an armed start's set-up included,
// the end as the thread's last step.
TEST_F(PlayerTest, EachPlaybacksThreadRunsTheHooksFirstAndLast) {
  struct Event {
    std::string what;
    std::thread::id thread;
  };
  std::mutex lock;
  std::vector<Event> events;
  const auto note = [&](const std::string& what) {
    std::lock_guard<std::mutex> hold(lock);
    events.push_back({what, std::this_thread::get_id()});
  };
  {
    PlayerSlot hooked{library.Factory(), recorder.Factory(), {}, {},
                      {.onThreadStart = [&] { note("start"); }, .onThreadEnd = [&] { note("end"); }}};
    hooked.ArmMusic(1, "b.mp3", 0, [&] { note("before sound"); });
    hooked.PlayMusic(1, "b.mp3");
    ASSERT_TRUE(WaitForState(hooked, 0));
    hooked.PlayMusic(1, "a.mp3");  // the next playback, on a thread of its own (whose id may be the last one's)
    ASSERT_TRUE(WaitForState(hooked, 0));
  }
  std::vector<std::string> order;
  for (const Event& e : events) order.push_back(e.what);
  ASSERT_EQ(order, (std::vector<std::string>{"start", "before sound", "end", "start", "end"}));
  EXPECT_EQ(events[1].thread, events[0].thread);
  EXPECT_EQ(events[2].thread, events[0].thread);
  EXPECT_EQ(events[4].thread, events[3].thread);
  EXPECT_NE(events[0].thread, std::this_thread::get_id());
  EXPECT_NE(events[3].thread, std::this_thread::get_id());
}

// Each start says what it found: music, no device (only a start that has
// a file to play can find that), no file, or a file there that gives no
// sound (junk.mp3: no decoder opens it); an arm that found no device leaves
// the start to find out again.
TEST_F(PlayerTest, AStartSaysWhatItFound) {
  PlayerSlot checked{library.Factory(), recorder.Factory(),
                     [](const std::string& path) { return path == "a.mp3" || path == "junk.mp3"; }};
  recorder.HoldAfter(0);  // every playback stays at its first write
  struct Case {
    bool deviceThere;
    bool armFirst;
    int32_t loopCount;
    const char* path;
    PlayOutcome outcome;
  };
  const Case cases[] = {
      {false, false, 1, "a.mp3", PlayOutcome::kNoDevice},
      {false, true, 1, "a.mp3", PlayOutcome::kNoDevice},
      {true, false, 1, "a.mp3", PlayOutcome::kPlaying},
      {true, true, 1, "a.mp3", PlayOutcome::kPlaying},
      {true, false, 1, "missing.mp3", PlayOutcome::kFileMissing},
      {false, false, 1, "missing.mp3", PlayOutcome::kFileMissing},
      {true, false, -1, "junk.mp3", PlayOutcome::kNotPlayable},
      {false, false, 0, "a.mp3", PlayOutcome::kNothingAsked},
      {true, false, 1, "", PlayOutcome::kNothingAsked},
  };
  uint64_t lastStart = checked.CurrentStart();
  for (const Case& c : cases) {
    recorder.SetOpenFails(!c.deviceThere);
    if (c.armFirst) checked.ArmMusic(c.loopCount, c.path, 0);
    const PlayResult result = checked.PlayMusic(c.loopCount, c.path);
    const std::string name = std::to_string(c.deviceThere) + std::to_string(c.armFirst) + " " +
                             std::to_string(c.loopCount) + " " + c.path;
    EXPECT_EQ(result.outcome, c.outcome) << name;
    EXPECT_EQ(checked.GetPlayState(), c.outcome == PlayOutcome::kPlaying ? 1 : 0) << name;
    EXPECT_GT(result.start, lastStart) << name << ": every start is numbered anew";
    EXPECT_EQ(checked.CurrentStart(), result.start) << name;
    lastStart = result.start;
    checked.PlayMusic(0, "");
  }
  // Without a way to tell, a file that gives no decoder is a missing one.
  EXPECT_EQ(slot.PlayMusic(1, "junk.mp3").outcome, PlayOutcome::kFileMissing);
}

// The start the player holds is the last PlayMusic's, whatever became of
// its music: paused or played to its end, until the next PlayMusic.
TEST_F(PlayerTest, TheCurrentStartIsTheLastPlayMusicsUntilTheNext) {
  EXPECT_EQ(slot.CurrentStart(), 0u);
  const PlayResult first = slot.PlayMusic(1, "b.mp3");
  ASSERT_TRUE(WaitForState(slot, 0));
  EXPECT_EQ(slot.CurrentStart(), first.start) << "played to its end";
  const PlayResult second = slot.PlayMusic(-1, "a.mp3");
  slot.EndMusic();
  EXPECT_EQ(slot.CurrentStart(), second.start) << "paused";
  EXPECT_NE(second.start, first.start);
  slot.ArmMusic(1, "b.mp3", 0);
  EXPECT_EQ(slot.CurrentStart(), second.start) << "an arm is no start";
  const PlayResult third = slot.PlayMusic(1, "b.mp3");
  EXPECT_EQ(slot.CurrentStart(), third.start) << "the arm's start";
}

// Every start and every arm asks for an output of its own and opens it, so
// the default device at that moment is the one used (headphones plugged
// in between two bells).
TEST_F(PlayerTest, EachStartAndEachArmOpensTheDeviceAnew) {
  slot.PlayMusic(1, "a.mp3");
  ASSERT_TRUE(recorder.WaitForSamples(fileA.AllSamples().size(), kPatience));
  slot.ArmMusic(1, "b.mp3", 0);
  slot.PlayMusic(1, "b.mp3");
  slot.PlayMusic(2, "a.mp3");
  EXPECT_EQ(recorder.OutputsMade(), 3);
  EXPECT_EQ(recorder.OpenCount(), 3);
}

// The device goes away mid-file (unplugged): the player closes it, looks
// for it at every reopen interval and goes on from where it was once it is
// back.
TEST_F(PlayerTest, ADeviceLostMidFileIsOpenedAgainAndTheMusicGoesOnWhereItWas) {
  const FakeFile longFile = MakeFile(7, 40, 256);
  library.Add("long.mp3", longFile);
  recorder.HoldAfter(10 * 256);
  timed.PlayMusic(1, "long.mp3");
  ASSERT_TRUE(recorder.WaitUntilHeld(kPatience));
  recorder.SetWritesFail(true);
  recorder.SetOpenFails(true);
  recorder.ReleaseHold();
  ASSERT_TRUE(WaitUntil([&] { return recorder.CloseCount() == 1; }));
  ASSERT_TRUE(clock->WaitForWaitsBegun(1, kPatience));
  EXPECT_EQ(clock->LastDeadline(), clock->Now() + kReopenInterval);
  clock->Advance(kReopenInterval);
  ASSERT_TRUE(clock->WaitForWaitsBegun(2, kPatience));  // one try that found nothing
  EXPECT_EQ(clock->LastDeadline(), clock->Now() + kReopenInterval);
  EXPECT_EQ(timed.GetPlayState(), 1);
  EXPECT_EQ(recorder.OpenCount(), 1);

  recorder.SetWritesFail(false);
  recorder.SetOpenFails(false);
  clock->Advance(kReopenInterval);
  ASSERT_TRUE(recorder.WaitForSamples(longFile.AllSamples().size(), kPatience));
  ASSERT_TRUE(WaitForState(timed, 0));
  EXPECT_EQ(recorder.OpenCount(), 2);
  EXPECT_EQ(recorder.Samples(), longFile.AllSamples()) << "lost or repeated music";
}

// The end of the task (a pause) ends the search; a new start does not wait
// for it.
TEST_F(PlayerTest, APauseEndsTheSearchForALostDeviceAndANewStartDoesNotWait) {
  recorder.HoldAfter(256);
  timed.PlayMusic(-1, "a.mp3");
  ASSERT_TRUE(recorder.WaitUntilHeld(kPatience));
  recorder.SetWritesFail(true);
  recorder.SetOpenFails(true);
  recorder.ReleaseHold();
  ASSERT_TRUE(WaitUntil([&] { return recorder.CloseCount() == 1; }));
  ASSERT_TRUE(clock->WaitForWaitsBegun(1, kPatience));
  timed.EndMusic();
  EXPECT_EQ(timed.GetPlayState(), -1);
  recorder.SetWritesFail(false);
  recorder.SetOpenFails(false);
  clock->Advance(3 * kReopenInterval);  // past tries that would now find the device
  ASSERT_TRUE(clock->WaitUntilNobodyWaits(kPatience));
  EXPECT_EQ(recorder.OpenCount(), 1) << "still looking for the device after the pause";
  EXPECT_EQ(timed.GetPlayState(), -1);

  // The search holds no lock a start needs; the discard joins the old
  // thread, so whatever it opened is counted by now.
  timed.PlayMusic(1, "b.mp3");
  ASSERT_TRUE(WaitForState(timed, 0));
  EXPECT_EQ(recorder.OpenCount(), 2) << "the paused player opened the device again";
  EXPECT_EQ(clock->WaitsBegun(), 1) << "the paused player looked for the device again";
}

TEST_F(PlayerTest, ADiscardDuringTheSearchForALostDeviceEndsIt) {
  recorder.HoldAfter(256);
  slot.PlayMusic(-1, "a.mp3");
  ASSERT_TRUE(recorder.WaitUntilHeld(kPatience));
  recorder.SetWritesFail(true);
  recorder.SetOpenFails(true);
  recorder.ReleaseHold();
  ASSERT_TRUE(WaitUntil([&] { return recorder.CloseCount() == 1; }));
  slot.PlayMusic(0, "");
  EXPECT_EQ(slot.GetPlayState(), 0);
  EXPECT_EQ(library.LiveDecoders(), 0);
}

int ThreadCount() {
#if defined(__linux__)
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
#endif
  return -1;
}

TEST(PlayerStressTest, ManyThreadsCallingAtRandomLeaveNothingBehind) {
  FakeLibrary library;
  library.Add("short.mp3", MakeFile(1, 2, 64));
  library.Add("long.mp3", MakeFile(2, 40, 512));
  library.Add("silent.mp3", FakeFile{});
  CaptureRecorder recorder(0);  // count only
  // A player discarded by an earlier test may still be winding its thread
  // down: count from a settled process, and give this test's the same time.
  const auto settledThreadCount = [](int atMost) {
    for (int i = 0; i < 200 && ThreadCount() > atMost; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ThreadCount();
  };
  const int threadsBefore = settledThreadCount(1);
  {
    PlayerSlot slot(library.Factory(), recorder.Factory());
    const std::vector<std::string> paths{"short.mp3", "long.mp3", "silent.mp3", "missing.mp3", ""};
    const std::vector<int32_t> loops{-1, 0, 1, 3, -7};
    std::vector<std::thread> callers;
    std::atomic<int> badStates{0};
    for (int t = 0; t < 8; ++t) {
      callers.emplace_back([&, t] {
        std::mt19937 random(1234 + t);
        for (int i = 0; i < 3000; ++i) {
          switch (random() % 3) {
            case 0:
              slot.PlayMusic(loops[random() % loops.size()], paths[random() % paths.size()]);
              break;
            case 1: slot.EndMusic(); break;
            default: {
              const int32_t s = slot.GetPlayState();
              if (s != 0 && s != 1 && s != -1) ++badStates;
            }
          }
        }
      });
    }
    for (std::thread& c : callers) c.join();
    EXPECT_EQ(badStates, 0);
  }
  EXPECT_EQ(recorder.CloseCount(), recorder.OutputsMade());  // each closed exactly once
  EXPECT_EQ(library.LiveDecoders(), 0);
  EXPECT_GT(recorder.OutputsMade(), 100);
  if (threadsBefore > 0) {
    EXPECT_EQ(settledThreadCount(threadsBefore), threadsBefore);
  }
}

}  // namespace
}  // namespace qom
