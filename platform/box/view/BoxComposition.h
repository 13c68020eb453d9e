// An input method's composition in the box, written once for every backend: the text being
// composed shown at the caret with its own cursor, then committed (typed as one edit, only its
// characters that are text, a surrogate pair as one character), cancelled, or completed as shown
// when the box loses the focus.
#pragma once

#include <string>
#include <string_view>

#include "BoxEditor.h"
#include "BoxView.h"

namespace box {

class BoxComposition {
 public:
  BoxComposition(BoxEditor& editor, BoxView& view) : editor_(editor), view_(view) {}
  BoxComposition(const BoxComposition&) = delete;
  BoxComposition& operator=(const BoxComposition&) = delete;

  bool Composing() const { return !view_.Preedit().empty(); }
  // What is being composed now, its cursor at cursor (in its UTF-16 units, kept within it); empty
  // text ends the composition. Nothing happens, and nothing scrolls, when there was none and
  // there is none.
  void Compose(std::u16string text, int cursor);
  // The cursor moved within what is being composed.
  void MoveCursor(int cursor);
  // The input method's result: what was being composed goes, and text is typed in its place.
  void Commit(std::u16string_view text);
  // The input method took its composition away.
  void Cancel();
  // The box loses the focus: what is being composed is typed as shown rather than left on show
  // with no input method behind it; false when nothing was.
  bool Complete();

 private:
  BoxEditor& editor_;
  BoxView& view_;
};

}  // namespace box
