// The box's viewport: the first line on screen, how many lines the height holds, the line at a
// height, and scrolling by lines or to bring a position into sight.
#pragma once

#include <cstddef>
#include <optional>

#include "LayoutCache.h"
#include "TextLayout.h"

namespace box {

class Viewport {
 public:
  Viewport(LayoutCache& layout, TextMeasurer& measurer) : layout_(layout), measurer_(measurer) {}

  void SetHeight(double height) { height_ = height; }
  double Height() const { return height_; }
  // The first byte of the topmost line shown.
  std::size_t Top() const { return top_; }
  int VisibleLineCount() const;

  // Lines were wrapped anew: the top stays on the line that holds it.
  void Realign();
  // The control replaced [position, position + removed) with added bytes. When the text left
  // below the top no longer fills the view, the top moves up until it does (or reaches the start).
  void TextChanged(std::size_t position, std::size_t removed, std::size_t added);

  // The line shown at y (the last one when y is below the text).
  LayoutCache::Line LineAtY(double y);
  // The row line is shown on, if it is shown.
  std::optional<int> RowOf(const LayoutCache::Line& line);
  // Scrolls so that position's line is in sight; false when it was already.
  bool EnsureVisible(std::size_t position, bool atLineEnd);
  // Scrolls by lines (negative: up), as far as the text goes.
  void ScrollLines(int lines);

 private:
  void KeepFilled();

  LayoutCache& layout_;
  TextMeasurer& measurer_;
  double height_ = 0;
  std::size_t top_ = 0;
};

}  // namespace box
