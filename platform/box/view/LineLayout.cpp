// Laying out one visual line's characters, and finding boundaries in it.
#include "LineLayout.h"

#include <algorithm>

namespace box {

// places_ holds one entry per character and a last one at the line's end, each with its byte
// offset, its first unit's index and its pen x; unitX_ gives each unit an x, a character's first
// unit its left edge and its other units its right edge.
LineLayout::LineLayout(const RichEditControl& control, const sys::CodePage& codePage, std::size_t start, std::size_t end,
                       AdvanceCache& advances, double tabStop) {
  double x = 0;
  ForEachCharacter(control, codePage, start, end, [&](const Character& character) {
    places_.push_back(Place{static_cast<std::uint32_t>(character.position - start),
                            static_cast<std::uint32_t>(units_.size()), x});
    const double next = PenAfter(x, character.code, advances, tabStop);
    units_.append(character.units);
    if (!character.units.empty()) {
      unitX_.push_back(x);
      unitX_.insert(unitX_.end(), character.units.size() - 1, next);
    }
    x = next;
    return true;
  });
  // Bounds past the control's end are clamped, so a line beyond the text gives length 0.
  const std::size_t length = std::min(end, control.Length()) - std::min(start, control.Length());
  places_.push_back(Place{static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(units_.size()), x});
  unitX_.push_back(x);
}

// The first character starting at or after offset; the end entry is left out of the search, so an
// offset past the last character's start gives its index.
std::size_t LineLayout::CharacterFrom(std::uint32_t offset) const {
  const auto found = std::lower_bound(places_.begin(), places_.end() - 1, offset,
                                      [](const Place& place, std::uint32_t wanted) { return place.byte < wanted; });
  return static_cast<std::size_t>(found - places_.begin());
}

// A binary search over character middles: with places at x 0, 10 and 30, middles are 5 and 20, and
// x 12 gives boundary 1, at x 10.
std::size_t LineLayout::CharacterNearest(double x) const {
  // Middles never decrease along the line, so those left of or at x come first.
  std::size_t low = 0, high = CharacterCount();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (x < (places_[middle].x + places_[middle + 1].x) / 2) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

}  // namespace box
