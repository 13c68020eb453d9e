// Resolution of system colours.
#include "WidgetSet.h"

win::ColorRef ColorToRGB(TColor color, const WidgetSet* widgetSet) {
  if (!IsSystemColor(color)) return static_cast<win::ColorRef>(color) & 0xFFFFFF;
  const SystemColor role = SystemColorOf(color);
  if (widgetSet) return widgetSet->SystemColorValue(role);
  switch (role) {  // the classic Windows palette
    case SystemColor::kWindow: return win::MakeColorRef(0xFF, 0xFF, 0xFF);
    case SystemColor::kWindowText: return win::MakeColorRef(0, 0, 0);
    case SystemColor::kButtonFace: return win::MakeColorRef(0xC0, 0xC0, 0xC0);
  }
  return 0;
}
