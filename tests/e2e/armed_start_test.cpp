// The bell starts on its boundary: a ticked task's music reaches the sound
// card as soon after second 0 of its minute as a tone that this scenario
// writes straight to the device (opened ahead) reaches it after its own
// moment. The two are timed in one recording, so the recording's own delay
// cancels out.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio_fixtures_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "support/data_files.h"
#include "support/editor_steps.h"
#include "support/host.h"
#include "support/qom_user.h"
#include "support/wall_clock.h"

namespace qom::e2e {
namespace {

constexpr int kLeadSeconds = 25;
constexpr int kControlBeforeBoundary = 3;  // seconds
// A start that opens the file, the codec and the device only at the
// boundary is heard 50 to 90 ms after it on this machine; an armed one as
// soon as the control tone, give or take a few milliseconds. The bound
// leaves room for a loaded machine.
constexpr double kLateBy = 0.030;  // seconds

// Writes a short tone to the default device at the moment, with the device
// opened five seconds before it. False when there is no device.
bool ToneAt(LocalTime moment) {
  WaitUntil(moment - 5 * kSecond);
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
  HWAVEOUT device = nullptr;
  if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return false;
  std::vector<int16_t> tone(44100 / 5);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(16000 * std::sin(0.1425 * double(i)));
  WAVEHDR header{};
  header.lpData = reinterpret_cast<LPSTR>(tone.data());
  header.dwBufferLength = static_cast<DWORD>(tone.size() * 2);
  waveOutPrepareHeader(device, &header, sizeof header);
  WaitUntil(moment);
  waveOutWrite(device, &header, sizeof header);
  Sleep(500);
  waveOutReset(device);
  waveOutUnprepareHeader(device, &header, sizeof header);
  waveOutClose(device);
  return true;
}

TEST(ArmedStart, TheBellIsHeardAtItsBoundaryAsSoonAsAToneWrittenThenToTheDevice) {
  test::InstalledCopy folder;
  ASSERT_TRUE(folder.Copied());
  const PlannedMinute start = MinuteAtLeast(kLeadSeconds);
  const PlannedMinute end = MinuteAfter(start);
  // A ticked task, as a user would have left it when closing the program.
  const TaskCells task = {"", "1", TimeText(start), TimeText(end), "1", Music("上课铃.mp3"), "100"};
  ASSERT_TRUE(WriteOneTickedTask(NarrowToGbk(folder.Folder()), task));

  QomUser user(folder);
  ASSERT_TRUE(user.Start());
  ASSERT_EQ(user.Rows().size(), 1u);
  ASSERT_LT(LocalNow() + 6 * kSecond, start.start - kControlBeforeBoundary * kSecond)
      << "the steps took longer than planned";
  ASSERT_TRUE(ToneAt(start.start - kControlBeforeBoundary * kSecond)) << "no sound device";
  WaitUntil(start.start);
  EXPECT_TRUE(user.WaitForLogInMinute(LogStamp(start.start), "    任务开始播放，任务ID：1", 5000)) << user.Log();
  WaitUntil(start.start + 2 * kSecond);

  const std::vector<double> onsets = SinkOnsets(6.0);
  ASSERT_EQ(onsets.size(), 2u) << "the control tone and the bell, nothing else";
  const double late = onsets[1] - onsets[0] - kControlBeforeBoundary;
  std::printf("the bell began %.1f ms after the control tone's delay\n", late * 1000);
  EXPECT_LT(late, kLateBy) << "the bell began " << late * 1000 << " ms late";
  EXPECT_GT(late, -kLateBy) << "the bell began " << -late * 1000 << " ms early";

  EXPECT_TRUE(user.CloseWithEscAnsweringYes());
}

}  // namespace
}  // namespace qom::e2e
