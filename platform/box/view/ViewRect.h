// A rectangle of the view's text area, in its pixels: what a change made stale, and what a paint
// is asked to draw again.
#pragma once

#include <algorithm>

namespace box {

struct ViewRect {
  // Far enough left and right to take in whatever a line draws, past the area's edges too.
  static constexpr double kEveryColumn = 1e6;

  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  // The band of every column between top and bottom.
  static ViewRect Band(double top, double bottom) { return {-kEveryColumn, top, kEveryColumn, bottom}; }

  bool Empty() const { return right <= left || bottom <= top; }
  // The smallest rectangle holding both (an empty one holds nothing).
  ViewRect United(const ViewRect& other) const {
    if (other.Empty()) return *this;
    if (Empty()) return other;
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
  }
  bool Meets(const ViewRect& other) const {
    return !Empty() && !other.Empty() && left < other.right && other.left < right && top < other.bottom &&
           other.top < bottom;
  }
  friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

}  // namespace box
