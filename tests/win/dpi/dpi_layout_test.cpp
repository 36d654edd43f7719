// The shipped qom.exe on a screen of 125 % or 150 % (the prefix's LogPixels,
// set by run_at_dpi.sh): the window and every control at the design's place
// and size times dpi / 96, the list's columns too, and a picture of each
// tab for the README.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/file_system_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "program/dpi_scale.h"
#include "program/window_design.h"
#include "support/process_support.h"
#include "tasks/task_file.h"

namespace qom {
namespace {

constexpr int kTolerance = 2;

int ExpectedDpi() {
  const char* text = std::getenv("QOM_TEST_DPI");
  return text ? std::atoi(text) : 0;
}

// Windows as a per-monitor aware program sees them, in physical pixels.
class DpiLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { SetProcessDPIAware(); }
  void SetUp() override {
    _dpi = ExpectedDpi();
    ASSERT_GT(_dpi, 96) << "run by run_at_dpi.sh, which sets QOM_TEST_DPI";
    HDC screen = GetDC(nullptr);
    const int screenDpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(screenDpi, _dpi) << "the prefix's screen is not at the DPI of the test";
    ASSERT_TRUE(_copy.Copied());
    SeedTasks();
    ASSERT_TRUE(_qom.Start(_copy.Exe()));
    _window = _qom.WaitForMainWindow();
    ASSERT_NE(_window, nullptr);
    Sleep(300);  // the start-up sequence has run and the window painted
  }
  void TearDown() override {
    if (_window) PostMessageW(_window, WM_CLOSE, 0, 0);
    _qom.WaitForExit(15000);
  }

  // Two tasks, one ticked, so that the list shows rows with their boxes.
  void SeedTasks() {
    const std::string data = NarrowToGbk(_copy.Folder()) + "\\QOMdata";
    ASSERT_TRUE(EnsureDirectory(data));
    TaskRows rows(2);
    const char* cells[2][6] = {{"1", "8:0", "8:1", "0", "C:\\上课铃.mp3", "100"},
                               {"2", "12:30", "12:31", "2", "C:\\下课铃.mp3", "60"}};
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 6; ++c) rows[r].cells[c + 1] = cells[r][c];
      rows[r].stateImage = StateImageForFlag(r == 0 ? 1 : 0);
    }
    FileSystemWin files;
    ASSERT_TRUE(files.ReplaceFileAtomically(data + "\\qomin2.ebb", EncodeTaskFile(rows)));
    ASSERT_TRUE(files.ReplaceFileAtomically(data + "\\qomin3.ini", "[列表框单选]\r\n0=1\r\n1=0\r\n"));
  }
  int Scaled(int designPixels) const { return ScaleForDpi(designPixels, _dpi); }
  HWND Control(ControlId id) const { return GetDlgItem(_window, static_cast<int>(id)); }

  // Makes a tab current as the user does, by a click on it.
  void ClickTab(int page) const {
    HWND tab = Control(ControlId::Tabs);
    const int x = 2 + Scaled(24) / 2;
    const int y = 2 + Scaled(72) * page + Scaled(72) / 2;
    PostMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(tab, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Sleep(400);
  }

  int _dpi = 0;
  test::InstalledCopy _copy;
  test::Process _qom;
  HWND _window = nullptr;
};

TEST_F(DpiLayoutTest, WindowAndEveryControlAreTheDesignTimesTheScale) {
  RECT outer{};
  GetWindowRect(_window, &outer);
  EXPECT_NEAR(outer.right - outer.left, Scaled(kMainWindowWidth), kTolerance);
  EXPECT_NEAR(outer.bottom - outer.top, Scaled(kMainWindowHeight), kTolerance);

  HWND tab = Control(ControlId::Tabs);
  for (const ControlSpec& spec : MainWindowControls()) {
    SCOPED_TRACE(spec.name);
    HWND control = GetDlgItem(_window, static_cast<int>(spec.id));
    ASSERT_NE(control, nullptr);
    HWND reference = spec.kind == ControlKind::Tab ? _window : spec.parent[0] ? Control(FindControlSpec(spec.parent)->id) : tab;
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, reference, reinterpret_cast<POINT*>(&rect), 2);
    // While the calendar runs out (a first start's official calendar may
    // lack the coming year), its line takes the log box's last line: the
    // two together are the log box of the design.
    if (spec.id == ControlId::CalendarWarningLabel) continue;
    if (spec.id == ControlId::LogBox) {
      RECT line{};
      GetWindowRect(Control(ControlId::CalendarWarningLabel), &line);
      MapWindowPoints(HWND_DESKTOP, reference, reinterpret_cast<POINT*>(&line), 2);
      if (line.bottom > line.top) {
        EXPECT_EQ(line.top, rect.bottom);
        EXPECT_EQ(line.left, rect.left);
        EXPECT_EQ(line.right, rect.right);
        rect.bottom = line.bottom;
      }
    }
    EXPECT_NEAR(rect.left, Scaled(spec.x), kTolerance);
    EXPECT_NEAR(rect.top, Scaled(spec.y), kTolerance);
    EXPECT_NEAR(rect.right - rect.left, Scaled(spec.width), kTolerance);
    // A combo box's own height follows its font; the design's includes the
    // list. A list box shows whole lines: it is the design's height less
    // what a cut line would take.
    if (spec.kind == ControlKind::ListBox) {
      const int shorter = Scaled(spec.height) - (rect.bottom - rect.top);
      EXPECT_GE(shorter, 0);
      const LRESULT line = SendMessageW(control, LB_GETITEMHEIGHT, 0, 0);
      EXPECT_LT(shorter, line);
      RECT client{};
      GetClientRect(control, &client);
      EXPECT_EQ(client.bottom % (line > 0 ? line : 1), 0) << "the last line is cut";
    } else if (spec.kind != ControlKind::ComboBox) {
      EXPECT_NEAR(rect.bottom - rect.top, Scaled(spec.height), kTolerance);
    }
  }
}

TEST_F(DpiLayoutTest, TaskListColumnsAndTabsAreScaled) {
  HWND list = Control(ControlId::TaskList);
  int index = 0;
  LRESULT total = 0;
  for (const ColumnSpec& column : TaskListColumns()) {
    SCOPED_TRACE(index);
    const LRESULT width = SendMessageW(list, LVM_GETCOLUMNWIDTH, index, 0);
    EXPECT_NEAR(width, Scaled(column.width), kTolerance);
    total += width;
    ++index;
  }
  // All eight are seen without a scroll.
  RECT client{};
  GetClientRect(list, &client);
  EXPECT_LE(total, client.right);
  // The tabs answer a click at their scaled places.
  for (const int page : {1, 2, 0}) {
    ClickTab(page);
    EXPECT_EQ(SendMessageW(Control(ControlId::Tabs), TCM_GETCURSEL, 0, 0), page);
  }
}

// The window's area of the screen as a 24-bit BMP file.
bool SaveWindowPicture(HWND window, const std::wstring& path) {
  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  const int stride = (width * 3 + 3) & ~3;
  std::vector<char> pixels(static_cast<size_t>(stride) * height);
  const int lines = GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                              DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (lines != height) return false;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&info), sizeof info);
  bytes.append(pixels.data(), pixels.size());
  HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(out);
  return ok && written == bytes.size();
}

TEST_F(DpiLayoutTest, PictureOfEachTab) {
  const char* folder = std::getenv("QOM_TEST_PICTURES");  // a Windows path
  if (!folder) GTEST_SKIP() << "no folder for pictures given";
  const char* names[kTabPageCount] = {"home", "add", "settings", "calendar", "zones"};
  for (int page = 0; page < kTabPageCount; ++page) {
    ClickTab(page);
    ASSERT_EQ(SendMessageW(Control(ControlId::Tabs), TCM_GETCURSEL, 0, 0), page);
    std::wstring path;
    for (const char* c = folder; *c; ++c) path.push_back(static_cast<wchar_t>(*c));
    path += L"\\dpi" + std::to_wstring(_dpi) + L"-";
    for (const char* c = names[page]; *c; ++c) path.push_back(static_cast<wchar_t>(*c));
    path += L".bmp";
    EXPECT_TRUE(SaveWindowPicture(_window, path));
  }
}

}  // namespace
}  // namespace qom
