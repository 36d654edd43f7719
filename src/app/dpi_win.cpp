/*
 * Asks user32 by name for its DPI functions; the DPI and font queries turn to older calls when one
 * is absent or fails. Each lookup sits in a function-local static, so it runs once and a missing
 * function stays null from then on. A window's DPI falls back to the system's, by which the older
 * font path also scales.
 */
#include "app/dpi_win.h"

#include "common/unique_handle_win.h"
#include "program/dpi_scale.h"

namespace qom {
namespace {

template <typename Function>
Function User32Function(const char* name) {
  // Takes no reference on the module, so there is nothing to free.
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) return nullptr;
  // Through void*: GCC warns on a direct cast between function types.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace

int SystemDpi() {
  using GetDpiForSystemFn = UINT(WINAPI*)();
  static const auto getDpiForSystem = User32Function<GetDpiForSystemFn>("GetDpiForSystem");
  if (getDpiForSystem) {
    const UINT dpi = getDpiForSystem();
    if (dpi > 0) return static_cast<int>(dpi);
  }
  const WindowDc screen(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSX) : 0;
  // Never zero or negative, so callers may divide by it.
  return dpi > 0 ? dpi : kDesignDpi;
}

int DpiOfWindow(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
  if (getDpiForWindow && window) {
    // Gives 0 for an invalid window handle, which then gets the system DPI.
    const UINT dpi = getDpiForWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  return SystemDpi();
}

LOGFONTW MessageFontForDpi(int dpi) {
  using ParametersForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const auto parametersForDpi = User32Function<ParametersForDpiFn>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (parametersForDpi &&
      parametersForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi))) {
    return metrics.lfMessageFont;
  }
  // Older Windows give the font at the system DPI.
  metrics = {};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW font = metrics.lfMessageFont;
  // MulDiv keeps the sign, and a negative height means character height: -12 at a system DPI of 96
  // becomes -18 for 144.
  font.lfHeight = MulDiv(font.lfHeight, dpi, SystemDpi());
  return font;
}

void EnableCaptionScaling(HWND window) {
  using EnableScalingFn = BOOL(WINAPI*)(HWND);
  static const auto enableScaling = User32Function<EnableScalingFn>("EnableNonClientDpiScaling");
  if (enableScaling) enableScaling(window);
}

}  // namespace qom
