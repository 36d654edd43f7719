// The shipped qom.exe as a separate process: its window, its end, and a
// second start from the same folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>

#include "app/win_text_win.h"
#include "common/gbk_literals.h"
#include "support/process_support.h"

namespace qom {
namespace {

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Distinct colours in the window's area of the screen: a blank or black
// capture has one or two.
size_t DistinctColours(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  std::set<COLORREF> colours;
  for (int y = 0; y < height; y += 3) {
    for (int x = 0; x < width; x += 3) colours.insert(GetPixel(memory, x, y));
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return colours.size();
}

TEST(QomExe, OpensItsCentredWindowAndEndsWhenItIsClosed) {
  test::InstalledCopy copy;
  ASSERT_TRUE(copy.Copied());
  test::Process qom;
  ASSERT_TRUE(qom.Start(copy.Exe()));
  HWND window = qom.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetWindowTextGbk(window), "QOM定时广播 - 1.0.01");

  RECT rect{}, work{};
  GetWindowRect(window, &rect);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(rect.right - rect.left, 780);
  EXPECT_EQ(rect.bottom - rect.top, 517);
  EXPECT_NEAR(rect.left - work.left, work.right - rect.right, 1);
  EXPECT_NEAR(rect.top - work.top, work.bottom - rect.bottom, 1);

  Sleep(500);  // let it paint
  EXPECT_GT(DistinctColours(window), 4u);

  PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD exitCode = 1;
  ASSERT_TRUE(qom.WaitForExit(15000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  // Its folder now holds the data it saved on closing.
  EXPECT_TRUE(FileExists(copy.Folder() + L"\\QOMdata\\sound"));
  EXPECT_TRUE(FileExists(copy.Folder() + L"\\QOMdata\\qomin2.ebb"));
  EXPECT_TRUE(FileExists(copy.Folder() + L"\\QOMdata\\qomin.ini"));
}

TEST(QomExe, ASecondStartFromTheSameFolderEndsAtOnceAndTouchesNothing) {
  test::InstalledCopy copy;
  ASSERT_TRUE(copy.Copied());
  test::Process first;
  ASSERT_TRUE(first.Start(copy.Exe()));
  HWND window = first.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  // The first copy has written nothing yet; a second one must not either.
  test::Process second;
  ASSERT_TRUE(second.Start(copy.Exe()));
  DWORD exitCode = 1;
  ASSERT_TRUE(second.WaitForExit(15000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(FileExists(copy.Folder() + L"\\QOMdata\\qomin2.ebb"));
  EXPECT_TRUE(first.Running());
  EXPECT_TRUE(IsWindow(window));

  // A copy in another folder runs on its own.
  test::InstalledCopy other;
  ASSERT_TRUE(other.Copied());
  test::Process third;
  ASSERT_TRUE(third.Start(other.Exe()));
  HWND otherWindow = third.WaitForMainWindow();
  EXPECT_NE(otherWindow, nullptr);
  if (otherWindow) PostMessageW(otherWindow, WM_CLOSE, 0, 0);
  EXPECT_TRUE(third.WaitForExit(15000));

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(first.WaitForExit(15000));
}

}  // namespace
}  // namespace qom
