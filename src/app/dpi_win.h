// The DPI of a window and the system's message font at a DPI. The
// per-monitor functions are looked up at run time: Windows 7 and 8 lack
// them, and there the system DPI is every window's DPI.
#pragma once

#include <windows.h>

namespace qom {

// GetDpiForWindow where Windows has it, else the screen's LOGPIXELSX.
int DpiOfWindow(HWND window);
// The DPI of the screen before a window exists.
int SystemDpi();
// The message font of the non-client metrics at dpi.
LOGFONTW MessageFontForDpi(int dpi);
// Lets Windows 10 1607 scale the caption of a per-monitor (v1) window;
// call it from WM_NCCREATE. Does nothing elsewhere.
void EnableCaptionScaling(HWND window);

}  // namespace qom
