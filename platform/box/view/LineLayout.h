// One visual line laid out once: each character's byte offset, its UTF-16 units and the pen's x
// where it starts (tabs included), read by painting, hit-testing, the caret and selections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "RichEditControl.h"
#include "TextLayout.h"

namespace box {

class LineLayout {
 public:
  // Lays out the characters of the control's bytes [start, end); start must be a character start.
  // The pen starts at 0 at start, so the layout depends on those bytes alone.
  LineLayout(const RichEditControl& control, const sys::CodePage& codePage, std::size_t start, std::size_t end,
             AdvanceCache& advances, double tabStop);

  std::size_t CharacterCount() const { return places_.size() - 1; }
  // The bytes the line holds.
  std::size_t ByteLength() const { return places_.back().byte; }
  // The character i's first byte from the line's start, and the pen's x where it starts; with
  // i == CharacterCount(), the line's end.
  std::uint32_t ByteOffset(std::size_t i) const { return places_[i].byte; }
  double X(std::size_t i) const { return places_[i].x; }
  // The character i's UTF-16 units (a tab is one unit, '\t').
  std::u16string_view Units(std::size_t i) const {
    return std::u16string_view(units_).substr(places_[i].unit, places_[i + 1].unit - places_[i].unit);
  }
  std::size_t FirstUnit(std::size_t i) const { return places_[i].unit; }

  // All the line's units, and the x of each with the line's end after them: a character's first
  // unit stands at the character's x, its further units (a surrogate pair's second) at its end.
  std::u16string_view Text() const { return units_; }
  std::span<const double> UnitX() const { return unitX_; }

  // The first character starting at or after offset (CharacterCount() past the last).
  std::size_t CharacterFrom(std::uint32_t offset) const;
  // The pen's x at a character boundary: that of the first character starting at or after offset.
  double XAt(std::uint32_t offset) const { return X(CharacterFrom(offset)); }
  // The character whose start is the boundary nearest x: the first whose middle lies right of x
  // (CharacterCount() when none does).
  std::size_t CharacterNearest(double x) const;

  bool operator==(const LineLayout&) const = default;

 private:
  struct Place {
    std::uint32_t byte;
    std::uint32_t unit;
    double x;
    bool operator==(const Place&) const = default;
  };

  std::u16string units_;
  std::vector<double> unitX_;
  std::vector<Place> places_;  // one per character, then the line's end
};

}  // namespace box
