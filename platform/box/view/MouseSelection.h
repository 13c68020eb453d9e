// Selecting with the mouse: a click places the caret, a double click selects a word and a triple
// click a paragraph; a drag from there extends by characters, words or paragraphs, scrolling a
// line at a time while held past the top or the bottom.
#pragma once

#include <cstddef>
#include <utility>

#include "BoxEditor.h"
#include "BoxView.h"
#include "RichEditControl.h"

namespace box {

class MouseSelection final : public RichEditWatcher {
 public:
  MouseSelection(BoxEditor& editor, BoxView& view);
  ~MouseSelection();
  MouseSelection(const MouseSelection&) = delete;
  MouseSelection& operator=(const MouseSelection&) = delete;

  // Whether a double-click's word takes the spaces after it (the platform's convention).
  void SetWordTakesSpacesAfter(bool takes) { wordTakesSpacesAfter_ = takes; }

  // In the view's pixels: clicks 1 places the caret (extending the selection when extend), 2
  // selects a word, 3 the paragraph.
  void Press(double x, double y, int clicks, bool extend);
  void Drag(double x, double y);
  void Release() { clicks_ = 0; }

  // A word or paragraph picked before an edit may be gone: a drag after it extends by characters.
  void Changed(const RichEditChange& change) override;

 private:
  std::pair<std::size_t, std::size_t> UnitAt(std::size_t position, int clicks);

  BoxEditor& editor_;
  BoxView& view_;
  bool wordTakesSpacesAfter_ = false;
  int clicks_ = 0;
  // A drag after a double or triple click extends by words or paragraphs from this range.
  std::pair<std::size_t, std::size_t> unit_{0, 0};
};

}  // namespace box
