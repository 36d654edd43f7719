// The window base the program's windows share: the object gets its window's
// messages from WM_NCCREATE to WM_NCDESTROY, with its handle set, and none
// after; an exception stays inside the procedure.
#include "app/base_window_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace qom {
namespace {

constexpr wchar_t kClass[] = L"QomBaseWindowTest";
// Messages from WM_APP upward are left to applications, so Windows sends neither of these two by
// itself.
constexpr UINT kThrowMessage = WM_APP + 7;
constexpr UINT kAnswerMessage = WM_APP + 8;

// Notes each message before acting on it, so the one that throws is in the list as well. The base
// calls the private HandleMessage, hence the friend declaration.
class RecordingWindow : public BaseWindow<RecordingWindow> {
 public:
  bool Create() {
    WNDCLASSEXW windowClass{};
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    // Every Create registers the class again, so a class that already exists must count as success
    // or the second window would fail.
    if (!RegisterWindowClass(windowClass)) return false;
    return CreateWindowFor(0, kClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                           GetModuleHandleW(nullptr)) != nullptr;
  }
  static bool RegisterAgain() {
    WNDCLASSEXW windowClass{};
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kClass;
    return RegisterWindowClass(windowClass);
  }

  std::vector<UINT> messages;
  HWND handleAtCreate = nullptr;

 private:
  friend class BaseWindow<RecordingWindow>;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    messages.push_back(message);
    // Copies the handle at this moment because looking at it after Create could not tell whether
    // it was set in time.
    if (message == WM_NCCREATE) handleAtCreate = _window;
    if (message == kThrowMessage) throw std::runtime_error("dropped");
    // A value that DefWindowProcW would not give for this message, so receiving 42 proves that the
    // result came from the object.
    if (message == kAnswerMessage) return 42;
    return DefWindowProcW(_window, message, wParam, lParam);
  }
};

bool Saw(const std::vector<UINT>& messages, UINT message) {
  for (UINT m : messages) {
    if (m == message) return true;
  }
  return false;
}

TEST(BaseWindow, TheObjectHasItsWindowsMessagesFromCreationToTheEnd) {
  RecordingWindow window;
  ASSERT_TRUE(window.Create());
  const HWND handle = window.Handle();
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(window.handleAtCreate, handle) << "the handle was not set at WM_NCCREATE";
  EXPECT_EQ(window.messages.front(), static_cast<UINT>(WM_NCCREATE)) << "a message before WM_NCCREATE reached it";
  EXPECT_TRUE(Saw(window.messages, WM_CREATE));
  // The window finds its object through this raw pointer, so the object must stay at its address
  // for as long as the window lives.
  EXPECT_EQ(reinterpret_cast<RecordingWindow*>(GetWindowLongPtrW(handle, GWLP_USERDATA)), &window);

  EXPECT_EQ(SendMessageW(handle, kAnswerMessage, 0, 0), 42);
  // DefWindowProcW returns 0 for an application message.
  EXPECT_EQ(SendMessageW(handle, kThrowMessage, 0, 0), 0) << "the exception's message goes to DefWindowProcW";

  ASSERT_TRUE(DestroyWindow(handle));
  // The object outlives its window here, so the list can still be read after the destruction.
  EXPECT_EQ(window.messages.back(), static_cast<UINT>(WM_NCDESTROY));
  EXPECT_TRUE(Saw(window.messages, WM_DESTROY));
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_TRUE(RecordingWindow::RegisterAgain()) << "a class registered before counts as there";
}

TEST(BaseWindow, TwoWindowsOfOneClassEachReachTheirOwnObject) {
  RecordingWindow first, second;
  ASSERT_TRUE(first.Create());
  ASSERT_TRUE(second.Create());
  // Drops the creation messages, so that the one sent next is all either list can hold.
  first.messages.clear();
  second.messages.clear();
  SendMessageW(second.Handle(), kAnswerMessage, 0, 0);
  EXPECT_TRUE(first.messages.empty());
  EXPECT_EQ(second.messages, std::vector<UINT>{kAnswerMessage});
  DestroyWindow(first.Handle());
  DestroyWindow(second.Handle());
}

}  // namespace
}  // namespace qom
