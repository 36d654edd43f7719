/*
 * Runs a StreamRunner on a clock that jumps instead of waiting, and checks that two streams reach
 * their BYEs, first when their loops run out and then on Stop. The session sends from the runner's
 * thread into a counting sender, whose mutex guards the counts while that thread runs. Once Join
 * has returned, the tests read them without it.
 */
#include "stream/stream_runner.h"

#include <gtest/gtest.h>

#include <mutex>

#include "stream/jumping_waiter.h"
#include "stream/rtp_reader.h"

namespace qom {
namespace {

class CountingSender : public DatagramSender {
 public:
  std::string Open(size_t, const StreamTarget&) override { return ""; }
  std::string Send(size_t, StreamSend::Port port, std::span<const uint8_t> bytes) override {
    std::lock_guard lock(mutex);
    if (port == StreamSend::Port::Rtp) ++rtp;
    if (port == StreamSend::Port::Rtcp && test::SplitRtcp({bytes.begin(), bytes.end()}).back().type == 203) ++byes;
    return "";
  }
  void Close(size_t) override {}
  std::mutex mutex;
  int rtp = 0, byes = 0;
};

std::unique_ptr<StreamSession> Session(const StreamClock& clock, DatagramSender& sender, int32_t loops) {
  std::map<StreamCodec, CodedMusic> music{{StreamCodec::Pcmu, std::make_shared<std::vector<uint8_t>>(1600, 0xFF)}};
  std::vector<StreamTarget> targets{{"a", 0x7F000001, 50000, StreamCodec::Pcmu, 1, 0},
                                    {"b", 0x7F000001, 50002, StreamCodec::Pcmu, 1, 40}};
  return std::make_unique<StreamSession>(clock, sender, targets, music, loops, 1'000'000, nullptr);
}

TEST(StreamRunner, RunsEveryStreamToItsEnd) {
  test::JumpingClock clock(0);
  CountingSender sender;
  auto waiter = std::make_unique<test::JumpingWaiter>(clock);
  // The runner takes the waiter over, so its count is read through this pointer while the runner
  // still stands.
  test::JumpingWaiter* waits = waiter.get();
  StreamRunner runner(Session(clock, sender, 3), std::move(waiter));
  runner.Join();
  // 1600 bytes make 10 packets of 160, so three loops give 30 for each stream.
  EXPECT_EQ(sender.rtp, 2 * 30);
  EXPECT_EQ(sender.byes, 2);
  // The 40 ms lead sets the streams two packets apart, so their 60 packets fall on 32 instants;
  // one burst would fail here.
  EXPECT_GT(waits->waits, 30);
}

// Endless loops end with a stop, each stream with its BYE.
TEST(StreamRunner, StopEndsEndlessStreams) {
  test::JumpingClock clock(0);
  CountingSender sender;
  StreamRunner runner(Session(clock, sender, -1), std::make_unique<test::JumpingWaiter>(clock));
  // Let it run a while on its own thread (the clock jumps, so no real time
  // is waited for), then stop it.
  while (true) {
    // Taken anew on each pass so that Send can get in, and released by the break: held into Join,
    // it would block the BYEs and deadlock.
    std::lock_guard lock(sender.mutex);
    if (sender.rtp >= 200) break;
  }
  runner.Stop();
  runner.Join();
  EXPECT_EQ(sender.byes, 2);
}

}  // namespace
}  // namespace qom
