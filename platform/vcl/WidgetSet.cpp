// Resolution of system colours.
#include "WidgetSet.h"

sys::ColorRef ColorToRGB(TColor color, const WidgetSet* widgetSet) {
  // Plain colours pass through with only their low 24 bits kept.
  if (!IsSystemColor(color)) return static_cast<sys::ColorRef>(color) & 0xFFFFFF;
  const SystemColor role = SystemColorOf(color);
  if (widgetSet) return widgetSet->SystemColorValue(role);
  // With no widget set, the three known roles get fixed values; any other system index falls
  // through to 0.
  switch (role) {  // the classic Windows palette
    case SystemColor::kWindow: return sys::MakeColorRef(0xFF, 0xFF, 0xFF);
    case SystemColor::kWindowText: return sys::MakeColorRef(0, 0, 0);
    case SystemColor::kButtonFace: return sys::MakeColorRef(0xC0, 0xC0, 0xC0);
  }
  return 0;
}
