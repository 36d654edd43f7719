// The bell on true time: the program asks a time server of this scenario's
// own on 127.0.0.1 that runs 20 s ahead of the PC's clock, and rings the
// task of the next true minute 20 s before the PC's minute, as soon after
// the true boundary as a tone this scenario writes to the device at that
// moment; the Home tab's clock line and the log say so. A restart while
// the server is silent keeps the offset, and a kiss-of-death stops the
// asking.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "support/data_files.h"
#include "support/editor_steps.h"
#include "support/host.h"
#include "support/local_time_server.h"
#include "support/qom_user.h"
#include "support/wall_clock.h"

namespace qom::e2e {
namespace {

constexpr int kAheadSeconds = 20;
// The start, the sync's four tries (six seconds) and the arm's lead before the minute.
constexpr int kLeadSeconds = 30;
constexpr int kControlBeforeBoundary = 3;  // seconds
// As for an armed start on the PC's own clock, and the offset's few ms more.
constexpr double kLateBy = 0.040;  // seconds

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

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  const DWORD until = GetTickCount() + static_cast<DWORD>(timeoutMs);
  while (!done()) {
    if (static_cast<LONG>(GetTickCount() - until) >= 0) return false;
    Sleep(100);
  }
  return true;
}

TEST(TrueTime, TheBellRingsOnTheTimeServersMinuteAndTheProgramSaysSo) {
  LocalTimeServer server(kAheadSeconds * 1000);
  ASSERT_TRUE(server.Running());
  const std::string name = "127.0.0.1:" + std::to_string(server.Port());
  test::InstalledCopy folder(test::LocalTimeServerIni(server.Port()));
  ASSERT_TRUE(folder.Copied());
  // A minute of the PC's clock whose true start is far enough ahead: the
  // server's minute of that name begins 20 s before it.
  const PlannedMinute start = MinuteAtLeast(kLeadSeconds + kAheadSeconds);
  const PlannedMinute end = MinuteAfter(start);
  const LocalTime heardAtPc = start.start - kAheadSeconds * kSecond;
  const TaskCells task = {"", "1", TimeText(start), TimeText(end), "1", Music("上课铃.mp3"), "100"};
  ASSERT_TRUE(WriteOneTickedTask(NarrowToGbk(folder.Folder()), task));

  {
    QomUser user(folder);
    ASSERT_TRUE(user.Start());
    EXPECT_TRUE(user.WaitForLog("    时间校准：电脑时钟慢20.0秒，服务器：" + name, 15000)) << user.Log();
    EXPECT_TRUE(WaitFor([&] { return user.Text(ControlId::ClockLabel).find("已校准") != std::string::npos; }, 10000));
    const std::string line = user.Text(ControlId::ClockLabel);
    EXPECT_EQ(line.rfind("时钟：比标准时间慢 20.0 秒，已校准（" + name + "，", 0), 0u) << line;
    EXPECT_EQ(server.Requests(), 4);

    ASSERT_LT(LocalNow() + 6 * kSecond, heardAtPc - kControlBeforeBoundary * kSecond)
        << "the steps took longer than planned";
    ASSERT_TRUE(ToneAt(heardAtPc - kControlBeforeBoundary * kSecond)) << "no sound device";
    WaitUntil(heardAtPc);
    // Stamped on true time: in the task's own minute.
    EXPECT_TRUE(user.WaitForLogInMinute(LogStamp(start.start), "    任务开始播放，任务ID：1", 5000)) << user.Log();
    WaitUntil(heardAtPc + 2 * kSecond);
    const std::vector<double> onsets = SinkOnsets(6.0);
    ASSERT_EQ(onsets.size(), 2u) << "the control tone and the bell, nothing else";
    const double late = onsets[1] - onsets[0] - kControlBeforeBoundary;
    std::printf("the bell began %.1f ms after the true minute (the control tone's delay taken out)\n", late * 1000);
    EXPECT_LT(late, kLateBy) << "the bell began " << late * 1000 << " ms late";
    EXPECT_GT(late, -kLateBy) << "the bell began " << -late * 1000 << " ms early";
    EXPECT_TRUE(user.CloseWithEscAnsweringYes());
  }

  // The server stops answering: the next run starts from the kept offset,
  // and says once that the server does not answer.
  server.SetMode(LocalTimeServer::Mode::Silent);
  const int asked = server.Requests();
  {
    QomUser user(folder);
    ASSERT_TRUE(user.Start());
    EXPECT_TRUE(user.WaitForLog("    时间服务器无响应：" + name, 20000)) << user.Log();
    EXPECT_EQ(server.Requests() - asked, 4);
    const std::string line = user.Text(ControlId::ClockLabel);
    EXPECT_EQ(line.rfind("时钟：比标准时间慢 20.0 秒，已校准（" + name + "，", 0), 0u) << line;
    const std::string log = user.Log();
    EXPECT_EQ(log.find("    时间服务器无响应："), log.rfind("    时间服务器无响应：")) << "one line for the streak";
    EXPECT_TRUE(user.CloseWithEscAnsweringYes());
  }

  // A kiss-of-death: one request, then no more for the day.
  server.SetMode(LocalTimeServer::Mode::KissRate);
  const int beforeKiss = server.Requests();
  {
    QomUser user(folder);
    ASSERT_TRUE(user.Start());
    EXPECT_TRUE(WaitFor([&] { return server.Requests() > beforeKiss; }, 10000));
    Sleep(8000);  // longer than the four tries take
    EXPECT_EQ(server.Requests() - beforeKiss, 1);
    EXPECT_EQ(user.Log().find("    时间服务器无响应："), std::string::npos) << user.Log();
    EXPECT_TRUE(user.CloseWithEscAnsweringYes());
  }
}

}  // namespace
}  // namespace qom::e2e
