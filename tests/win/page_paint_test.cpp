// What the pages look like in the real window, read from the window's own
// pixels: a page entered from any other is painted as when entered from
// the Home tab, and a group box holds no stripe of the page's colour.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "program/dpi_scale.h"
#include "program/ui_names.h"
#include "support/app_window_fixture.h"

namespace qom {
namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
  // Whether the window was the active one, and where its focus was: a
  // focused box shows it only in an active window, and other tests on the
  // desktop decide which window is active.
  bool active = false;
  RECT focus{};  // the focused control, empty for none
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The client area as the window holds it now, without asking it to paint.
Picture Capture(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  Picture picture;
  picture.width = client.right;
  picture.height = client.bottom;
  HDC dc = GetDC(window);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, picture.width, picture.height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, picture.width, picture.height, dc, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = picture.width;
  info.biHeight = -picture.height;
  info.biPlanes = 1;
  info.biBitCount = 32;
  info.biCompression = BI_RGB;
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
  GetDIBits(memory, bitmap, 0, picture.height, picture.pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
            DIB_RGB_COLORS);
  for (uint32_t& pixel : picture.pixels) pixel &= 0xFFFFFF;
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, dc);
  return picture;
}

class PagePaintTest : public test::AppWindowTest {
 protected:
  HWND Main() { return app->Window().Handle(); }
  // Above the windows of other tests on the same desktop, which would
  // otherwise hide parts of it; the activation stays where it is.
  void OpenOnTop() {
    Open();
    SetWindowPos(Main(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // A click on the tab, then the window paints as it would left alone.
  Picture EnterPage(int page) {
    ClickTab(page);
    test::PumpUntil([] { return false; }, 300);
    Picture picture = Capture(Main());
    picture.active = GetForegroundWindow() == Main();
    if (HWND focus = GetFocus(); focus != nullptr && focus != Main() && IsChild(Main(), focus)) {
      // A combo box's edit has the focus, the box shows it.
      wchar_t parentClass[32] = {};
      HWND parent = GetParent(focus);
      GetClassNameW(parent, parentClass, 32);
      picture.focus = test::RectIn(lstrcmpiW(parentClass, L"ComboBox") == 0 ? parent : focus, Main());
    }
    return picture;
  }
  RECT RectInMain(ControlId id) { return test::RectIn(Control(id), Main()); }
};

TEST_F(PagePaintTest, TheAddTabLooksTheSameWhicheverPageItIsEnteredFrom) {
  OpenOnTop();
  EnterPage(kHomePage);
  const Picture fromHome = EnterPage(kAddPage);
  for (const int page : {kSettingsPage, kCalendarPage}) {
    SCOPED_TRACE(page);
    EnterPage(page);
    const Picture entered = EnterPage(kAddPage);
    ASSERT_EQ(entered.pixels.size(), fromHome.pixels.size());
    // Where the focus showed in one picture and not the same in the other,
    // the focused controls are not compared.
    const bool sameFocus = entered.active == fromHome.active && EqualRect(&entered.focus, &fromHome.focus);
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < entered.height; ++y) {
      for (int x = 0; x < entered.width; ++x) {
        if (entered.At(x, y) == fromHome.At(x, y)) continue;
        if (!sameFocus && (Inside(entered.focus, x, y) || Inside(fromHome.focus, x, y))) continue;
        if (differing++ == 0) firstX = x, firstY = y;
      }
    }
    EXPECT_EQ(differing, 0) << "pixels of the other page left, the first at " << firstX << "," << firstY;
  }
}

// Inside a group box, below its title and outside its controls, all is the
// group's face colour: no stripe of the page's colour (white) is left there,
// as the Home tab's list left one beside the volume's "100%".
TEST_F(PagePaintTest, TheGroupBoxesShowOnlyTheirFaceColourAroundTheirControls) {
  OpenOnTop();
  EnterPage(kSettingsPage);
  EnterPage(kHomePage);
  const Picture add = EnterPage(kAddPage);
  const uint32_t face = GetSysColor(COLOR_BTNFACE);
  const uint32_t faceRgb = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
  if (faceRgb == 0xFFFFFF) GTEST_SKIP() << "the face colour is white here";
  std::vector<RECT> controls;
  for (const ControlSpec& spec : MainWindowControls()) {
    if (spec.page == kAddPage && spec.kind != ControlKind::GroupBox && IsWindowVisible(Control(spec.id))) {
      controls.push_back(RectInMain(spec.id));
    }
  }
  for (const ControlId id : {ControlId::TimeGroup, ControlId::MusicGroup, ControlId::VolumeGroup, ControlId::DaysGroup}) {
    SCOPED_TRACE(static_cast<int>(id));
    const RECT group = RectInMain(id);
    const int below = ScaleForDpi(16, app->Window().Dpi());  // under the title's band and the frame
    int stray = 0, firstX = -1, firstY = -1;
    for (int y = group.top + below; y < group.bottom - 4; ++y) {
      for (int x = group.left + 4; x < group.right - 4; ++x) {
        bool inControl = false;
        for (const RECT& r : controls) inControl = inControl || Inside(r, x, y);
        if (inControl || add.At(x, y) != 0xFFFFFF) continue;
        if (stray++ == 0) firstX = x, firstY = y;
      }
    }
    EXPECT_EQ(stray, 0) << "white pixels in the group, the first at " << firstX << "," << firstY;
  }
  // The group's paint leaves its controls whole: the loop-count box keeps its sunken frame.
  const RECT box = RectInMain(ControlId::LoopCountBox);
  EXPECT_NE(add.At(box.left, (box.top + box.bottom) / 2), faceRgb) << "the box's frame was painted over";
  EXPECT_NE(add.At((box.left + box.right) / 2, box.top), faceRgb) << "the box's frame was painted over";
}

}  // namespace
}  // namespace qom
