#include "app/dpi_scale.h"

#include <cstdint>

namespace qom {

int ScaleForDpi(int designPixels, int dpi) {
  if (dpi <= 0) dpi = kDesignDpi;
  const int64_t product = static_cast<int64_t>(designPixels) * dpi;
  const int64_t half = kDesignDpi / 2;
  return static_cast<int>(product >= 0 ? (product + half) / kDesignDpi : -((-product + half) / kDesignDpi));
}

ControlPlace PlaceAtDpi(const ControlSpec& spec, int dpi) {
  ControlPlace place{ScaleForDpi(spec.x, dpi), ScaleForDpi(spec.y, dpi), ScaleForDpi(spec.width, dpi),
                     ScaleForDpi(spec.height, dpi)};
  if (spec.kind == ControlKind::Tab) return place;
  // Controls on a page are placed relative to the tab control, those in a
  // group box relative to the box.
  const ControlSpec& tab = MainWindowControls().front();
  place.x += ScaleForDpi(tab.x, dpi);
  place.y += ScaleForDpi(tab.y, dpi);
  if (spec.parent[0] != '\0') {
    if (const ControlSpec* group = FindControlSpec(spec.parent)) {
      place.x += ScaleForDpi(group->x, dpi);
      place.y += ScaleForDpi(group->y, dpi);
    }
  }
  return place;
}

}  // namespace qom
