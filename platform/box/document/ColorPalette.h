// The colours a control's text uses, each numbered once: the formats its colour runs hold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ColorRef.h"
#include "FormatRuns.h"

namespace box {

class ColorPalette {
 public:
  using Format = FormatRuns::Format;

  // Format 0 is defaultColor's.
  explicit ColorPalette(sys::ColorRef defaultColor);

  // The format of color, numbered on first need. A small table by the colour's hash answers most
  // colours in a compare; a colour the caller names as a constant finds its slot at no cost.
  // Throws std::length_error past 256 distinct colours.
  Format FormatOf(sys::ColorRef color) {
    const Slot slot = slots_[SlotOf(color)];
    if (slot.color == color) [[likely]] return slot.format;
    return Find(color);
  }
  sys::ColorRef ColorOf(Format format) const { return colors_[format]; }
  // Every colour numbered so far, by format.
  const std::vector<sys::ColorRef>& Colors() const { return colors_; }

 private:
  struct Slot {
    sys::ColorRef color;
    Format format;
  };
  static std::size_t SlotOf(sys::ColorRef color) { return static_cast<std::uint32_t>(color * 0x9E3779B1u) >> 28; }
  // Looks color up among the colours, adding it when new, and remembers it in its slot.
  Format Find(sys::ColorRef color);

  std::vector<sys::ColorRef> colors_;
  // Each slot a colour and its format, the default's until another colour takes it.
  std::array<Slot, 16> slots_;
};

}  // namespace box
