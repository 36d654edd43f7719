// The zones in the real window: the fifth tab's fields and buttons make
// qomzone.ini, a bad port is refused with its message, 测试 sends its tone
// to a receiver of the test's own on 127.0.0.1 and says so in the log; the
// Add tab's 播放区域 list stores a task's zones in qomin4.ini and the Home
// list names them. Nothing is sent anywhere but to 127.0.0.1.
#include <winsock2.h>

#include <gtest/gtest.h>

#include "common/gbk_literals.h"
#include "stream/rtp_reader.h"
#include "support/app_window_fixture.h"
#include "support/fake_services.h"

namespace qom {
namespace {

using test::Describe;
using test::ReadFileBytes;

// One UDP socket on 127.0.0.1 at an even port (the RTP port of a zone).
class Receiver {
 public:
  Receiver() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    for (u_short p = static_cast<u_short>(46000 + (GetCurrentProcessId() % 500) * 2); p < 64000; p += 2) {
      _socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
      const int size = 1 << 20;
      setsockopt(_socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
      sockaddr_in at{};
      at.sin_family = AF_INET;
      at.sin_addr.s_addr = htonl(0x7F000001);
      at.sin_port = htons(p);
      if (bind(_socket, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0) {
        port = p;
        return;
      }
      closesocket(_socket);
      _socket = INVALID_SOCKET;
    }
  }
  ~Receiver() {
    if (_socket != INVALID_SOCKET) closesocket(_socket);
    WSACleanup();
  }
  // Packets until count have come, or none came for a while (a stream
  // that stopped early ends the wait).
  std::vector<std::vector<uint8_t>> Receive(size_t count) {
    std::vector<std::vector<uint8_t>> got;
    while (got.size() < count) {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(_socket, &ready);
      timeval wait{5, 0};
      if (select(0, &ready, nullptr, nullptr, &wait) != 1) break;
      char buffer[2048];
      const int n = recv(_socket, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.emplace_back(buffer, buffer + n);
    }
    return got;
  }
  u_short port = 0;

 private:
  SOCKET _socket = INVALID_SOCKET;
};

class ZonesTabTest : public test::AppWindowTest {
 protected:
  std::string ZoneFile() { return paths.dataFolder + "\\qomzone.ini"; }
  std::vector<std::string> Lines(ControlId id) {
    HWND list = Control(id);
    std::vector<std::string> lines;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring line(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
      SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
      line.resize(line.size() - 1);
      lines.push_back(NarrowToGbk(line));
    }
    return lines;
  }
  void FillZone(const std::string& name, const std::string& address, const std::string& port) {
    SetWindowTextGbk(Control(ControlId::ZoneNameBox), name);
    SetWindowTextGbk(Control(ControlId::ZoneAddressBox), address);
    SetWindowTextGbk(Control(ControlId::ZonePortBox), port);
  }
  // The user selects a line of the zones list: the selection, then its notice.
  void SelectZoneLine(int index) {
    SendMessageW(Control(ControlId::ZoneList), LB_SETCURSEL, index, 0);
    SendMessageW(app->Window().Handle(), WM_COMMAND, MAKEWPARAM(static_cast<int>(ControlId::ZoneList), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Control(ControlId::ZoneList)));
  }
  std::string DaysCell(int row) {
    wchar_t text[256] = {};
    ListView_GetItemText(Control(ControlId::TaskList), row, kDaysColumnIndex, text, 256);
    return NarrowToGbk(text);
  }
};

TEST_F(ZonesTabTest, ZonesAreAddedRefusedAndTestedOnTheFifthTab) {
  Receiver receiver;
  ASSERT_NE(receiver.port, 0);
  Open();
  ClickTab(kZonesPage);
  ASSERT_EQ(SendMessageW(Control(ControlId::Tabs), TCM_GETCURSEL, 0, 0), kZonesPage);
  EXPECT_TRUE(IsWindowVisible(Control(ControlId::ZoneList)));
  EXPECT_FALSE(IsWindowVisible(Control(ControlId::TaskList)));
  EXPECT_TRUE(Lines(ControlId::ZoneList).empty());
  EXPECT_EQ(Text(ControlId::ZonePortBox), "50000");
  EXPECT_EQ(SelectedItem(ControlId::ZoneCodecBox), 0);

  FillZone("教学楼", "127.0.0.1", "50001");
  auto seen = WithModals({test::PressButton(IDOK)}, [&] { Click(ControlId::AddZoneButton); });
  EXPECT_EQ(Describe(seen), std::vector<std::string>{"box: 错误： / 端口须为1024到65534之间的偶数！ / OK / exclamation"});
  EXPECT_FALSE(PathExists(ZoneFile()));

  const std::string port = std::to_string(receiver.port);
  FillZone("教学楼", "127.0.0.1", port);
  Click(ControlId::AddZoneButton);
  Pump();
  EXPECT_EQ(Lines(ControlId::ZoneList),
            std::vector<std::string>{"教学楼  127.0.0.1:" + port + "  PCMU  提前0毫秒  启用"});
  EXPECT_EQ(ReadFileBytes(ZoneFile()), "[区域1]\r\n名称=教学楼\r\n地址=127.0.0.1\r\n端口=" + port +
                                           "\r\n编码=PCMU\r\nTTL=8\r\n提前毫秒=0\r\n启用=真\r\n");

  SelectZoneLine(0);
  Click(ControlId::TestZoneButton);
  Pump();
  const std::vector<std::vector<uint8_t>> packets = receiver.Receive(100);
  ASSERT_EQ(packets.size(), 100u) << "two seconds of 20 ms packets";
  EXPECT_EQ(test::ReadRtp(packets.front()).marker, 1);
  EXPECT_EQ(test::ReadRtp(packets.front()).payloadType, 0);
  EXPECT_NE(Log().find("    区域测试：教学楼（127.0.0.1:" + port + " PCMU）发送两秒测试音"), std::string::npos) << Log();

  // 删除区域 asks first; No keeps the zone, Yes takes its section out.
  seen = WithModals({test::PressButton(IDNO)}, [&] { Click(ControlId::DeleteZoneButton); });
  EXPECT_EQ(Describe(seen), std::vector<std::string>{"box: 注意： / 确定删除区域“教学楼”吗？ / Yes No / exclamation"});
  EXPECT_EQ(Lines(ControlId::ZoneList).size(), 1u);
  seen = WithModals({test::PressButton(IDYES)}, [&] { Click(ControlId::DeleteZoneButton); });
  EXPECT_EQ(Describe(seen).size(), 1u);
  EXPECT_TRUE(Lines(ControlId::ZoneList).empty());
  EXPECT_EQ(ReadFileBytes(ZoneFile()), "");
  EXPECT_NE(Log().find("    区域删除：教学楼"), std::string::npos) << Log();
}

TEST_F(ZonesTabTest, TheAddTabsZoneListIsSavedWithTheTaskAndShownOnHome) {
  const std::string ring = LibraryFile("ring.mp3");  // the data folder with it
  ASSERT_TRUE(test::WriteFileBytes(ZoneFile(),
                                   "[区域1]\r\n名称=教学楼\r\n地址=239.1.2.3\r\n[区域2]\r\n名称=操场\r\n地址=127.0.0.1\r\n"));
  Open();
  ClickTab(kAddPage);
  EXPECT_TRUE(IsWindowVisible(Control(ControlId::TaskZonesList)));
  EXPECT_EQ(Lines(ControlId::TaskZonesList), (std::vector<std::string>{"本机", "教学楼", "操场"}));
  HWND list = Control(ControlId::TaskZonesList);
  EXPECT_GT(SendMessageW(list, LB_GETSEL, 0, 0), 0) << "a new task rings on this PC";
  // A click on 操场 chooses it beside 本机, which stays chosen.
  RECT line{};
  SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&line));
  const LPARAM at = MAKELPARAM((line.left + line.right) / 2, (line.top + line.bottom) / 2);
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(list, WM_LBUTTONUP, 0, at);
  EXPECT_GT(SendMessageW(list, LB_GETSEL, 2, 0), 0);
  SetWindowTextGbk(Control(ControlId::MusicPathBox), ring);
  SelectItem(ControlId::StartHourBox, 8);
  SelectItem(ControlId::EndHourBox, 9);
  Click(ControlId::AddSaveButton);
  Pump();

  EXPECT_NE(ReadFileBytes(paths.taskDaysFile).find("[播放区域]\r\n0=0,2\r\n"), std::string::npos)
      << ReadFileBytes(paths.taskDaysFile);
  const std::string cell = DaysCell(0);
  EXPECT_NE(cell.find("；本机、操场"), std::string::npos) << cell;

  // The task back in the editor shows its zones.
  ClickRow(0);
  ChooseFromTaskMenu(kMenuEditTask);
  EXPECT_GT(SendMessageW(list, LB_GETSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageW(list, LB_GETSEL, 1, 0), 0);
  EXPECT_GT(SendMessageW(list, LB_GETSEL, 2, 0), 0);
}

}  // namespace
}  // namespace qom
