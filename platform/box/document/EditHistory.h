// The control's undo history: the edits a user made, as steps that Undo takes back and Redo
// brings back, consecutive typing or deletions joined into one step.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "BlockBuffer.h"
#include "Document.h"
#include "FormatRuns.h"
#include "RichEditChange.h"
#include "TextSnapshot.h"

namespace box {

// One edit as the history keeps it: at position, removedLength bytes became insertedLength bytes,
// each side with its formats, and the selection before and after. Of the bytes it keeps only the
// side that is not in the text: the removed ones while the edit stands, the inserted ones while
// it is undone; undoing or redoing it exchanges them with the text's, moving blocks rather than
// bytes. An edit that replaced the whole text keeps that text in otherText, as it stood, instead
// of in away: undoing and redoing the edit exchange it with the control's, so that both cost the
// same however long the text. An edit joined to the one before it in the history is undone and
// redone with it, as one step.
struct Edit {
  std::size_t position = 0;
  std::size_t removedLength = 0;
  FormatRuns removedFormats;
  std::size_t insertedLength = 0;
  FormatRuns insertedFormats;
  BlockBuffer<TextByte> away;
  EditKind kind = EditKind::kProgram;
  ByteRange selectionBefore;
  ByteRange selectionAfter;
  std::unique_ptr<Document> otherText;
  bool joinedToPrevious = false;
  bool endsInLineBreak = false;  // the inserted bytes' last is a line break
};

class EditHistory {
 public:
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  bool Empty() const { return undo_.empty() && redo_.empty(); }

  // Room for recording one more edit, made before the text changes, so that Record allocates
  // nothing it cannot do without.
  void ReserveStep() { ReserveOneMore(undo_); }
  // Records an edit made since ReserveStep: it joins the last step when it goes on with it (typing
  // where the last typing ended, a run of deletions that goes on where the last one stopped), else
  // is a step of its own. What was undone is forgotten.
  void Record(Edit edit);
  // Program code changed the text under the history: its positions no longer hold.
  void Forget();

  // Takes back the last step: undo(edit) for each of its edits, the last first; an exception from
  // undo leaves that edit, and those not yet undone, where they were. False with nothing to undo.
  template <class UndoEdit>
  bool Undo(UndoEdit&& undo) {
    if (undo_.empty()) return false;
    lastStepOpen_ = false;  // what comes after is a step of its own
    bool joined = true;
    while (joined && !undo_.empty()) {
      ReserveOneMore(redo_);
      undo(undo_.back());
      joined = undo_.back().joinedToPrevious;
      redo_.push_back(std::move(undo_.back()));  // within the room just made
      undo_.pop_back();
    }
    return true;
  }
  // Brings back the last step taken back, the same way.
  template <class RedoEdit>
  bool Redo(RedoEdit&& redo) {
    if (redo_.empty()) return false;
    lastStepOpen_ = false;
    do {
      ReserveOneMore(undo_);
      redo(redo_.back());
      undo_.push_back(std::move(redo_.back()));
      redo_.pop_back();
    } while (!redo_.empty() && redo_.back().joinedToPrevious);
    return true;
  }

  // Where undoing edit leaves the selection: the caret where the step began (where typing
  // started, at the end of a run of Backspace, at the start of a run of Delete); a dropped text
  // selected where it was; after the restored text where a selection was replaced.
  static ByteRange SelectionAfterUndo(const Edit& edit);

 private:
  // Room for one more element, growing by half as a vector does by itself, not by one.
  static void ReserveOneMore(std::vector<Edit>& edits) {
    if (edits.size() == edits.capacity()) edits.reserve(edits.size() + edits.size() / 2 + 8);
  }
  bool JoinsLastStep(const Edit& edit) const;
  void JoinLastStep(Edit& edit);

  std::vector<Edit> undo_;
  std::vector<Edit> redo_;
  // The last step may still grow: no Undo, Redo or program change came since.
  bool lastStepOpen_ = false;
};

}  // namespace box
