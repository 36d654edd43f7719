// Sole owner of one Windows handle: released once, by the function its kind
// needs, never copied. A traits type names the handle's type, the value that
// means "none" (nullptr for most, INVALID_HANDLE_VALUE for files and
// searches) and the release.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <utility>

namespace qom {

template <typename Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : _handle(handle) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : _handle(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  Handle Get() const { return _handle; }
  bool Valid() const { return _handle != Traits::None(); }
  explicit operator bool() const { return Valid(); }

  // Releases what it holds and hands out the empty slot for an out-parameter.
  Handle* Put() {
    Reset();
    return &_handle;
  }
  // Gives up ownership without releasing.
  Handle Release() { return std::exchange(_handle, Traits::None()); }
  // Releases what it holds and takes `handle`; true when nothing was held or
  // the release succeeded.
  bool Reset(Handle handle = Traits::None()) {
    const Handle old = std::exchange(_handle, handle);
    return old == Traits::None() || Traits::Close(old);
  }

 private:
  Handle _handle = Traits::None();
};

// Kernel objects that say "none" with nullptr: events, timers, mutexes,
// processes, tokens.
struct KernelHandleTraits {
  using Handle = HANDLE;
  static Handle None() { return nullptr; }
  static bool Close(Handle handle) { return CloseHandle(handle) != FALSE; }
};

// What CreateFileW returns: INVALID_HANDLE_VALUE is "none".
struct FileHandleTraits {
  using Handle = HANDLE;
  static Handle None() { return INVALID_HANDLE_VALUE; }
  static bool Close(Handle handle) { return CloseHandle(handle) != FALSE; }
};

// What FindFirstFileW returns.
struct FindHandleTraits {
  using Handle = HANDLE;
  static Handle None() { return INVALID_HANDLE_VALUE; }
  static bool Close(Handle handle) { return FindClose(handle) != FALSE; }
};

struct RegistryKeyTraits {
  using Handle = HKEY;
  static Handle None() { return nullptr; }
  static bool Close(Handle handle) { return RegCloseKey(handle) == ERROR_SUCCESS; }
};

// Fonts, brushes, bitmaps: any GDI object that DeleteObject ends.
template <typename T>
struct GdiObjectTraits {
  using Handle = T;
  static Handle None() { return nullptr; }
  static bool Close(Handle handle) { return DeleteObject(handle) != FALSE; }
};

// A memory device context from CreateCompatibleDC.
struct MemoryDcTraits {
  using Handle = HDC;
  static Handle None() { return nullptr; }
  static bool Close(Handle handle) { return DeleteDC(handle) != FALSE; }
};

// A menu that no window owns (a window destroys its own menu bar).
struct MenuTraits {
  using Handle = HMENU;
  static Handle None() { return nullptr; }
  static bool Close(Handle handle) { return DestroyMenu(handle) != FALSE; }
};

struct BstrTraits {
  using Handle = BSTR;
  static Handle None() { return nullptr; }
  static bool Close(Handle handle) {
    SysFreeString(handle);
    return true;
  }
};

using KernelHandle = UniqueHandle<KernelHandleTraits>;
using FileHandle = UniqueHandle<FileHandleTraits>;
using FindHandle = UniqueHandle<FindHandleTraits>;
using RegistryKey = UniqueHandle<RegistryKeyTraits>;
template <typename T>
using GdiObject = UniqueHandle<GdiObjectTraits<T>>;
using MemoryDc = UniqueHandle<MemoryDcTraits>;
using Menu = UniqueHandle<MenuTraits>;
using Bstr = UniqueHandle<BstrTraits>;

// A window's device context from GetDC: ReleaseDC needs the window as well,
// so it has an owner of its own.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : _window(window), _dc(GetDC(window)) {}
  ~WindowDc() {
    if (_dc) ReleaseDC(_window, _dc);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC Get() const { return _dc; }
  explicit operator bool() const { return _dc != nullptr; }

 private:
  HWND _window;
  HDC _dc;
};

}  // namespace qom
