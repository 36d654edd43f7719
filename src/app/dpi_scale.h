// The window design is kept in pixels at 96 DPI (100 %); on a screen of
// another DPI every position and size is scaled by dpi / 96.
#pragma once

#include "app/window_design.h"

namespace qom {

inline constexpr int kDesignDpi = 96;

// designPixels * dpi / 96, rounded to the nearest pixel with halves away
// from zero, as MulDiv rounds. A DPI that is not positive counts as 96.
int ScaleForDpi(int designPixels, int dpi);

struct ControlPlace {
  int x, y, width, height;
};

// The control's rectangle in the main window's client area at dpi. Each
// step of the chain (tab control, group box, control) is scaled on its own,
// so that a control sits exactly at its scaled place inside its parent.
ControlPlace PlaceAtDpi(const ControlSpec& spec, int dpi);

}  // namespace qom
