// Grouping the control's undo steps into the user's.
#include "UndoGrouping.h"

namespace sys {

void UndoGrouping::BeginEdit(const RichEditControl& control, Kind kind) {
  // Program code changing the text makes the control forget its history: so do the groups.
  if (!control.CanUndo()) undo_.clear();
  kind_ = kind;
  editing_ = true;
}

bool UndoGrouping::Continues(std::size_t position, std::size_t removed, std::size_t added) const {
  if (undo_.empty() || kind_ != lastKind_) return false;
  switch (kind_) {
    case Kind::kTyping: return removed == 0 && position == lastEnd_;
    case Kind::kBackspace: return added == 0 && position + removed == lastStart_;
    case Kind::kDelete: return added == 0 && position == lastStart_;
    case Kind::kOther: return false;
  }
  return false;
}

void UndoGrouping::Recorded(std::size_t position, std::size_t removed, std::size_t added) {
  redo_.clear();
  if (compoundDepth_ > 0 && compoundStarted_) {
    ++undo_.back();
  } else if (compoundDepth_ == 0 && Continues(position, removed, added)) {
    ++undo_.back();
  } else {
    undo_.push_back(1);
    compoundStarted_ = compoundDepth_ > 0;
  }
  lastKind_ = compoundDepth_ > 0 ? Kind::kOther : kind_;
  lastStart_ = position;
  lastEnd_ = position + added;
}

std::size_t UndoGrouping::TakeUndo(const RichEditControl& control) {
  lastKind_ = Kind::kOther;  // what comes after an undo is a step of its own
  if (!control.CanUndo()) {
    undo_.clear();
    return 0;
  }
  if (undo_.empty()) return 1;
  const std::size_t steps = undo_.back();
  undo_.pop_back();
  redo_.push_back(steps);
  return steps;
}

std::size_t UndoGrouping::TakeRedo(const RichEditControl& control) {
  lastKind_ = Kind::kOther;
  if (!control.CanRedo()) {
    redo_.clear();
    return 0;
  }
  if (redo_.empty()) return 1;
  const std::size_t steps = redo_.back();
  redo_.pop_back();
  undo_.push_back(steps);
  return steps;
}

}  // namespace sys
