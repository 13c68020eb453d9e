// How the user's edits join into undo steps. The control records every edit as a step of its own;
// this says how many of its steps one Undo or Redo takes: typing that goes on where the last typing
// ended, a run of Backspace or of Delete that goes on where the last one stopped, and the parts of
// one compound edit (moving a dragged selection) are each one step.
#pragma once

#include <cstddef>
#include <vector>

#include "RichEditControl.h"

namespace sys {

class UndoGrouping {
 public:
  enum class Kind { kTyping, kBackspace, kDelete, kOther };

  // An edit of kind is about to go to the control.
  void BeginEdit(const RichEditControl& control, Kind kind);
  // The control replaced [position, position + removed) with added bytes, and recorded it.
  void Recorded(std::size_t position, std::size_t removed, std::size_t added);
  void EndEdit() { editing_ = false; }
  bool Editing() const { return editing_; }

  // Edits between these make one step.
  void BeginCompound() { ++compoundDepth_, compoundStarted_ = false; }
  void EndCompound() { --compoundDepth_; }

  // How many of the control's steps the next Undo or Redo takes (0: nothing to do).
  std::size_t TakeUndo(const RichEditControl& control);
  std::size_t TakeRedo(const RichEditControl& control);

 private:
  bool Continues(std::size_t position, std::size_t removed, std::size_t added) const;

  std::vector<std::size_t> undo_;  // steps per group, in the order the control keeps them
  std::vector<std::size_t> redo_;
  Kind kind_ = Kind::kOther;       // of the edit in progress
  Kind lastKind_ = Kind::kOther;   // of the last group, while it may still grow
  std::size_t lastStart_ = 0;      // the last group's edits' place
  std::size_t lastEnd_ = 0;
  bool editing_ = false;
  int compoundDepth_ = 0;
  bool compoundStarted_ = false;
};

}  // namespace sys
