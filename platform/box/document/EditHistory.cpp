// The undo history: recording, joining steps, and where undoing leaves the selection.
#include "EditHistory.h"

#include <new>
#include <utility>

namespace box {

void EditHistory::Record(Edit edit) {
  if (edit.removedLength == 0 && edit.insertedLength == 0 && !edit.otherText) return;  // nothing changed
  redo_.clear();
  bool joined = false;
  if (JoinsLastStep(edit)) {
    try {
      JoinLastStep(edit);
      joined = true;
    } catch (const std::bad_alloc&) {
      // Out of memory joining the step: the edit, untouched, is undone on its own instead.
    }
  }
  if (!joined) undo_.push_back(std::move(edit));  // within the room ReserveStep made
  lastStepOpen_ = true;
}

void EditHistory::Forget() {
  undo_.clear();
  redo_.clear();
  lastStepOpen_ = false;
}

// Typing that goes on where the last typing ended joins it; a line break typed alone is a step of
// its own, and so is what is typed after it. A run of Backspace (the caret at the end of what each
// removes) or of Delete (at its start) joins where the last one stopped. A deleted selection, a
// paste, a drop and a program's change are steps of their own.
bool EditHistory::JoinsLastStep(const Edit& edit) const {
  if (!lastStepOpen_ || undo_.empty() || edit.joinedToPrevious) return false;
  const Edit& last = undo_.back();
  // An edit that replaced the whole text keeps no removed bytes to join; typing after it may join it.
  if (last.kind != edit.kind || edit.otherText) return false;
  const auto caretAt = [](const Edit& e, std::size_t position) {
    return e.selectionBefore.start == position && e.selectionBefore.end == position;
  };
  switch (edit.kind) {
    case EditKind::kTyping:
      return edit.removedLength == 0 && edit.position == last.position + last.insertedLength && last.insertedLength > 0 &&
             !last.endsInLineBreak && !(edit.insertedLength == 1 && edit.endsInLineBreak);
    case EditKind::kDeletion: {
      if (edit.insertedLength > 0 || last.insertedLength > 0 || last.otherText) return false;
      const bool backward = caretAt(edit, edit.position + edit.removedLength) &&
                            caretAt(last, last.position + last.removedLength) &&
                            edit.position + edit.removedLength == last.position;
      const bool forward = caretAt(edit, edit.position) && caretAt(last, last.position) && edit.position == last.position;
      return backward || forward;
    }
    default: return false;
  }
}

// What may allocate comes first, into the edit or a new object; the last step changes only once
// nothing can fail, so that a failure leaves both the last step and the edit as they were. Typing
// joins its formats in place: at the end of runs in the same format that only counts.
void EditHistory::JoinLastStep(Edit& edit) {
  Edit& last = undo_.back();
  if (edit.kind == EditKind::kTyping) {
    last.insertedFormats.InsertRuns(last.insertedFormats.Length(), edit.insertedFormats);
    last.insertedLength += edit.insertedLength;
    last.endsInLineBreak = edit.endsInLineBreak;
  } else if (edit.position < last.position) {  // Backspace: what it took stands before the run's
    FormatRuns removedFormats;
    removedFormats.InsertRuns(0, edit.removedFormats);
    removedFormats.InsertRuns(removedFormats.Length(), last.removedFormats);
    edit.away.Splice(edit.away.Length(), std::move(last.away));
    last.away = std::move(edit.away);
    last.removedFormats = std::move(removedFormats);
    last.position = edit.position;
    last.removedLength += edit.removedLength;
  } else {
    FormatRuns removedFormats = last.removedFormats;
    removedFormats.InsertRuns(removedFormats.Length(), edit.removedFormats);
    last.away.Splice(last.away.Length(), std::move(edit.away));
    last.removedFormats = std::move(removedFormats);
    last.removedLength += edit.removedLength;
  }
  last.selectionAfter = edit.selectionAfter;
}

ByteRange EditHistory::SelectionAfterUndo(const Edit& edit) {
  if (edit.kind == EditKind::kDrop || edit.selectionBefore.start == edit.selectionBefore.end) return edit.selectionBefore;
  const std::size_t end = edit.position + edit.removedLength;
  return {end, end};
}

}  // namespace box
