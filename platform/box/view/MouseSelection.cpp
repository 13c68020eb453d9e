// Selecting with the mouse: clicks, double and triple clicks, and drags from them.
#include "MouseSelection.h"

#include <algorithm>

namespace box {

MouseSelection::MouseSelection(BoxEditor& editor, BoxView& view) : editor_(editor), view_(view) {
  editor_.Control().AddWatcher(*this);
}

MouseSelection::~MouseSelection() { editor_.Control().RemoveWatcher(*this); }

// Three or more clicks pick the paragraph; two pick the word.
std::pair<std::size_t, std::size_t> MouseSelection::UnitAt(std::size_t position, int clicks) {
  return clicks >= 3 ? editor_.ParagraphAt(position) : editor_.WordAt(position, wordTakesSpacesAfter_);
}

void MouseSelection::Press(double x, double y, int clicks, bool extend) {
  const BoxView::Hit hit = view_.HitAt(x, y);
  clicks_ = clicks;
  if (clicks >= 2) {
    unit_ = UnitAt(hit.position, clicks);
    editor_.Place(unit_.first, unit_.second);
  } else {
    // Extending keeps the current anchor. The hit's atLineEnd is passed along with the placement.
    editor_.Place(extend ? editor_.Anchor() : hit.position, hit.position, {hit.atLineEnd, std::nullopt});
  }
}

void MouseSelection::Drag(double x, double y) {
  // Dragging past the top or the bottom scrolls, a line at a time.
  if (y < 0) view_.ScrollLines(-1);
  if (y >= view_.Height()) view_.ScrollLines(1);
  // Keeps y half a line above the bottom, so a drag below the view hits the last visible line. The
  // max keeps this at 0 for a view shorter than that.
  const double lowest = std::max(0.0, view_.Height() - view_.LineHeight() / 2);
  const BoxView::Hit hit = view_.HitAt(x, std::clamp(y, 0.0, lowest));
  if (clicks_ >= 2) {
    const std::pair<std::size_t, std::size_t> unit = UnitAt(hit.position, clicks_);
    // The picked unit always stays whole. Dragging before it selects from its end back to the
    // start of the unit under the pointer; otherwise the selection runs from its start to
    // whichever end is farther.
    if (hit.position < unit_.first) {
      editor_.Select(unit_.second, unit.first);
    } else {
      editor_.Select(unit_.first, std::max(unit.second, unit_.second));
    }
  } else {
    editor_.Select(editor_.Anchor(), hit.position, {hit.atLineEnd, std::nullopt});
  }
}

void MouseSelection::Changed(const RichEditChange& change) {
  // With clicks_ at 0, Drag extends by characters.
  if (change.ChangesText()) clicks_ = 0;
}

}  // namespace box
