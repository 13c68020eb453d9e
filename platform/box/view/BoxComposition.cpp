// An input method's composition: shown, committed, cancelled, completed.
#include "BoxComposition.h"

#include <utility>

#include "TypedText.h"

namespace box {

void BoxComposition::Compose(std::u16string text, int cursor) {
  if (text.empty() && !Composing()) return;
  view_.SetPreedit(std::move(text), cursor);
}

void BoxComposition::MoveCursor(int cursor) {
  if (Composing()) view_.SetPreedit(view_.Preedit(), cursor);
}

void BoxComposition::Commit(std::u16string_view text) {
  Cancel();
  // A committed string is whole: a surrogate half in it has no other half to wait for.
  const std::u16string characters = TypedText().Take(text);
  if (!characters.empty()) editor_.Type(characters);
}

void BoxComposition::Cancel() {
  if (Composing()) view_.SetPreedit({}, 0);
}

bool BoxComposition::Complete() {
  if (!Composing()) return false;
  const std::u16string shown = view_.Preedit();
  Commit(shown);
  return true;
}

}  // namespace box
