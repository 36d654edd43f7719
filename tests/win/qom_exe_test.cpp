// The shipped qom.exe as a separate process: its window, its end, and a
// second start from the same folder, also by another path to it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <set>
#include <string>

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

// The same folder by a second path: Wine's drive C: is a symbolic link to
// the prefix's drive_c, so drive Z: ("/") reaches it by its Linux path.
// Empty when this is not Wine.
std::wstring PathThroughDriveZ(const std::wstring& path) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return {};
  char* name = unixName(path.c_str());
  if (!name) return {};
  std::wstring result = L"Z:";
  for (const char* c = name; *c; ++c) result.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(*c));
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

TEST(QomExe, OpensItsCentredWindowAndEndsWhenItIsClosed) {
  test::InstalledCopy copy;
  ASSERT_TRUE(copy.Copied());
  // Under Wine the desktop's work area shrinks by a taskbar once a first
  // tray icon shows (the program's own, maybe after its window was placed);
  // a real Windows always has its taskbar. Centred in the work area as it
  // was before the start or as it is now.
  RECT workBefore{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &workBefore, 0);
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
  const auto centredIn = [&rect](const RECT& area) {
    return std::abs((rect.left - area.left) - (area.right - rect.right)) <= 1 &&
           std::abs((rect.top - area.top) - (area.bottom - rect.bottom)) <= 1;
  };
  // Wine's taskbar may also show or go while the window is placed, between
  // the two readings: the work area then was the screen with or without it.
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT screenLessTaskbar = screen;
  screenLessTaskbar.bottom -= std::max(screen.bottom - std::min(work.bottom, workBefore.bottom), 20L);
  EXPECT_TRUE(centredIn(work) || centredIn(workBefore) || centredIn(screen) || centredIn(screenLessTaskbar))
      << "window " << rect.left << "," << rect.top << "-" << rect.right << "," << rect.bottom << "; work area "
      << work.left << "," << work.top << "-" << work.right << "," << work.bottom << ", before the start "
      << workBefore.left << "," << workBefore.top << "-" << workBefore.right << "," << workBefore.bottom;

  // Painted once its controls show; a loaded machine takes its time.
  size_t colours = 0;
  for (int i = 0; i < 100 && (colours = DistinctColours(window)) <= 4u; ++i) Sleep(100);
  EXPECT_GT(colours, 4u);

  PostMessageW(window, WM_CLOSE, 0, 0);
  DWORD exitCode = 1;
  ASSERT_TRUE(qom.WaitForExit(15000, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  // Its folder now holds the data it saved on closing.
  EXPECT_TRUE(FileExists(copy.Folder() + L"\\QOMdata\\sound"));
  EXPECT_TRUE(FileExists(copy.Folder() + L"\\QOMdata\\qomin2.ebb"));
  EXPECT_TRUE(FileExists(copy.Folder() + L"\\QOMdata\\qomin.ini"));
}

// A run that changes no setting leaves the settings file alone at its
// close: its bytes and its time stay (set far back here, so that a rewrite
// shows at once).
TEST(QomExe, ARunThatChangesNoSettingLeavesTheSettingsFileAlone) {
  test::InstalledCopy copy;
  ASSERT_TRUE(copy.Copied());
  const std::wstring ini = copy.Folder() + L"\\QOMdata\\qomin.ini";
  auto runAndClose = [&] {
    test::Process qom;
    ASSERT_TRUE(qom.Start(copy.Exe()));
    HWND window = qom.WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(qom.WaitForExit(15000));
  };
  auto bytesOf = [&] {
    std::string bytes;
    HANDLE file = CreateFileW(ini.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
  };
  runAndClose();  // the first close writes every box
  const std::string saved = bytesOf();
  ASSERT_FALSE(saved.empty());
  const FILETIME longAgo{0xC89DC000, 0x01C07385};  // 2001-01-01 00:00 UTC
  HANDLE file = CreateFileW(ini.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &longAgo));
  CloseHandle(file);

  runAndClose();
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(ini.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, longAgo.dwHighDateTime) << "the close wrote the settings file";
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, longAgo.dwLowDateTime);
  EXPECT_EQ(bytesOf(), saved);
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

TEST(QomExe, ASecondStartThroughAnotherPathToTheFolderDoesNotRun) {
  test::InstalledCopy copy;
  ASSERT_TRUE(copy.Copied());
  const std::wstring otherPath = PathThroughDriveZ(copy.Exe());
  ASSERT_FALSE(otherPath.empty());
  ASSERT_NE(lstrcmpiW(otherPath.c_str(), copy.Exe().c_str()), 0);
  ASSERT_TRUE(FileExists(otherPath));

  test::Process first;
  ASSERT_TRUE(first.Start(copy.Exe()));
  HWND window = first.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_MINIMIZE);
  test::Process second;
  ASSERT_TRUE(second.Start(otherPath));
  DWORD exitCode = 1;
  ASSERT_TRUE(second.WaitForExit(15000, &exitCode)) << "a second copy runs on the same folder";
  EXPECT_EQ(exitCode, 0u);
  EXPECT_FALSE(FileExists(copy.Folder() + L"\\QOMdata\\qomin2.ebb"));
  EXPECT_TRUE(first.Running());
  EXPECT_FALSE(IsIconic(window)) << "the running window is brought back";

  // Once the first copy has ended, the other path starts the program.
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(first.WaitForExit(15000));
  test::Process again;
  ASSERT_TRUE(again.Start(otherPath));
  HWND againWindow = again.WaitForMainWindow();
  EXPECT_NE(againWindow, nullptr);
  if (againWindow) PostMessageW(againWindow, WM_CLOSE, 0, 0);
  EXPECT_TRUE(again.WaitForExit(15000));
}

}  // namespace
}  // namespace qom
