// The colours a control's text uses, numbered as formats.
#include "ColorPalette.h"

#include <algorithm>
#include <stdexcept>

namespace box {

ColorPalette::ColorPalette(sys::ColorRef defaultColor) : colors_{defaultColor} { slots_.fill({defaultColor, Format{0}}); }

ColorPalette::Format ColorPalette::Find(sys::ColorRef color) {
  const auto format = static_cast<std::size_t>(std::find(colors_.begin(), colors_.end(), color) - colors_.begin());
  if (format == colors_.size()) {
    // Formats are only ever set by program code, from a handful of colours.
    if (colors_.size() > 255) throw std::length_error("rich-edit control: more than 256 distinct formats");
    colors_.push_back(color);
  }
  slots_[SlotOf(color)] = {color, static_cast<Format>(format)};
  return static_cast<Format>(format);
}

}  // namespace box
