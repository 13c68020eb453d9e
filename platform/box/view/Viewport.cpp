// The viewport: which lines are on screen, and scrolling.
#include "Viewport.h"

#include <algorithm>
#include <vector>

namespace box {

// A new wrap can leave top_ in the middle of a line; LineAt(top_, false) finds the line holding
// it, and the top moves back to that line's first byte.
void Viewport::Realign() { top_ = layout_.LineAt(top_, false).start; }

void Viewport::TextChanged(std::size_t position, std::size_t removed, std::size_t added) {
  std::size_t top = top_;
  // A top inside the removed bytes moves to position; one past them shifts by added minus removed.
  // A top equal to position stays where it is. Example: an edit at 40 removing 10 and adding 3
  // moves a top of 100 to 93, and a top of 45 to 40.
  if (top > position) top = top < position + removed ? position : top - removed + added;
  top_ = layout_.LineAt(top, false).start;
  KeepFilled();
}

void Viewport::KeepFilled() {
  // Counts the lines from the top down, as many as the view holds, then steps up for each missing.
  const int visible = VisibleLineCount();
  LayoutCache::Line line = layout_.LineAt(top_, false);
  int shown = 1;
  for (std::optional<LayoutCache::Line> next = layout_.NextLine(line); next && shown < visible; next = layout_.NextLine(*next)) {
    ++shown;
  }
  // Each line still missing below costs one step up. Example: with 10 visible and only 4 lines
  // from the top to the end, the top rises 6 lines, or fewer if the text's start comes first.
  for (; shown < visible; ++shown) {
    const auto previous = layout_.PreviousLine(line);
    if (!previous) break;
    line = *previous;
  }
  top_ = line.start;
}

std::optional<int> Viewport::RowOf(const LayoutCache::Line& target) {
  std::optional<LayoutCache::Line> line = layout_.LineAt(top_, false);
  // This looks at VisibleLineCount() + 1 lines, so the line just after the whole rows also gets a
  // row.
  for (int row = 0; row <= VisibleLineCount() && line; ++row, line = layout_.NextLine(*line)) {
    if (line->start == target.start) return row;
  }
  return std::nullopt;
}

int Viewport::VisibleLineCount() const {
  const double lineHeight = measurer_.LineHeight();
  // Example: a height of 50 with 16-pixel lines gives 3 rows. A height under one line, or a line
  // height of 0 or less, still gives 1.
  return std::max(1, lineHeight > 0 ? static_cast<int>(height_ / lineHeight) : 1);
}

LayoutCache::Line Viewport::LineAtY(double y) {
  LayoutCache::Line line = layout_.LineAt(top_, false);
  const double lineHeight = measurer_.LineHeight();
  // The row is y divided by the line height, rounded down; y at or above 0, or no line height,
  // gives the top line. Stepping stops at the last line.
  for (int row = lineHeight > 0 && y > 0 ? static_cast<int>(y / lineHeight) : 0; row > 0; --row) {
    const auto next = layout_.NextLine(line);
    if (!next) break;
    line = *next;
  }
  return line;
}

bool Viewport::EnsureVisible(std::size_t position, bool atLineEnd) {
  const LayoutCache::Line caretLine = layout_.LineAt(position, atLineEnd);
  const int visible = VisibleLineCount();
  // A line above the top becomes the new top. A line below the view becomes the bottom row: the
  // top is found by stepping up visible - 1 lines from it. Example: with 5 visible, the caret's
  // line ends up on row 4.
  if (caretLine.start < top_) {
    top_ = caretLine.start;
  } else {
    // Visible when it is among the lines from the top down; only that many are looked at.
    std::optional<LayoutCache::Line> line = layout_.LineAt(top_, false);
    for (int i = 0; i < visible && line; ++i, line = layout_.NextLine(*line)) {
      if (line->start == caretLine.start) return false;
    }
    LayoutCache::Line top = caretLine;
    for (int i = 1; i < visible; ++i) {
      const auto previous = layout_.PreviousLine(top);
      if (!previous) break;
      top = *previous;
    }
    top_ = top.start;
  }
  return true;
}

void Viewport::ScrollLines(int lines) {
  LayoutCache::Line line = layout_.LineAt(top_, false);
  if (lines < 0) {
    for (int i = 0; i < -lines; ++i) {
      const auto previous = layout_.PreviousLine(line);
      if (!previous) break;
      line = *previous;
    }
  } else if (lines > 0) {
    // Down as far as asked, while the lines below still fill the view.
    std::vector<std::size_t> starts{line.start};
    const int visible = VisibleLineCount();
    for (std::optional<LayoutCache::Line> next = layout_.NextLine(line); next && starts.size() < static_cast<std::size_t>(lines + visible);
         next = layout_.NextLine(*next)) {
      starts.push_back(next->start);
    }
    // room is how far the top can go down while lines still fill the view below it. Example: asked
    // for 3 with 10 visible, 8 lines to the end give room 0 and the top stays; 12 lines give room
    // 2.
    const auto room = starts.size() > static_cast<std::size_t>(visible) ? starts.size() - static_cast<std::size_t>(visible) : 0;
    top_ = starts[std::min(room, static_cast<std::size_t>(lines))];
    return;
  }
  top_ = line.start;
}

}  // namespace box
