// The pointer in the box: clicks, drags of and with the selection, auto-scroll and the wheel.
#include "BoxPointer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace box {

BoxPointer::BoxPointer(BoxEditor& editor, BoxView& view, BoxHost& host)
    : editor_(editor), view_(view), host_(host), mouse_(editor, view) {}

void BoxPointer::SetClickRules(const ClickRules& rules, double dragDistance) {
  clicks_.SetRules(rules);
  mouse_.SetWordTakesSpacesAfter(rules.wordTakesSpacesAfter);
  dragDistance_ = dragDistance;
}

// ---------------------------------------------------------------------------------------------
// Presses and drags

void BoxPointer::Press(Button button, double x, double y, std::int64_t time, KeyModifiers modifiers) {
  switch (button) {
    case Button::kLeft: PressLeft(x, y, time, modifiers); break;
    case Button::kMiddle: PressMiddle(x, y); break;
    case Button::kRight: clicks_.Reset(); break;
  }
}

void BoxPointer::PressLeft(double x, double y, std::int64_t time, KeyModifiers modifiers) {
  const int count = clicks_.Press(x, y, time);
  pressX_ = pointerX_ = x;
  pressY_ = pointerY_ = y;
  if (count == 1 && !(modifiers & kShift) && OnSelection(x, y)) {
    drag_ = Drag::kPressedOnSelection;  // a drag of the selection, or a click if the pointer stays
    return;
  }
  mouse_.Press(x, y, count, (modifiers & kShift) != 0);
  drag_ = Drag::kSelecting;
}

void BoxPointer::DoubleClick(double x, double y, std::int64_t time) {
  const int before = clicks_.Count();
  if (clicks_.DoubleClick(x, y, time) == before) return;  // counted already
  pointerX_ = x;
  pointerY_ = y;
  mouse_.Press(x, y, 2, false);
  drag_ = Drag::kSelecting;
}

void BoxPointer::PressMiddle(double x, double y) {
  clicks_.Reset();
  // Where the system keeps a primary selection, the middle button pastes it where it is pressed.
  std::unique_ptr<TextSource> primary = host_.PrimarySelectionContents();
  if (!primary) return;
  mouse_.Press(x, y, 1, false);
  mouse_.Release();
  editor_.Paste(std::move(primary));
}

bool BoxPointer::OnSelection(double x, double y) {
  if (!editor_.HasSelection() || y < 0 || y >= view_.Height()) return false;
  const std::size_t position = view_.PositionAt(x, y);
  const std::size_t start = std::min(editor_.Anchor(), editor_.Caret());
  const std::size_t end = std::max(editor_.Anchor(), editor_.Caret());
  return position >= start && position < end;
}

void BoxPointer::Move(double x, double y) {
  pointerX_ = x;
  pointerY_ = y;
  switch (drag_) {
    case Drag::kNone: break;
    case Drag::kSelecting:
      mouse_.Drag(x, y);
      UpdateAutoScroll();
      break;
    case Drag::kPressedOnSelection:
      if (std::abs(x - pressX_) <= dragDistance_ && std::abs(y - pressY_) <= dragDistance_) break;
      drag_ = Drag::kMovingSelection;
      [[fallthrough]];
    case Drag::kMovingSelection:
      if (x < 0 || y < 0 || x > view_.Width() || y > view_.Height()) MoveSelectionOut();
      break;
  }
}

// The selection dragged out of the box goes to another program where the toolkit can take it.
void BoxPointer::MoveSelectionOut() {
  const BoxHost::DragOutcome outcome = host_.DragOut(editor_.Selection());
  if (outcome == BoxHost::DragOutcome::kNotStarted) return;  // the drag stays within the box
  drag_ = Drag::kNone;
  if (outcome == BoxHost::DragOutcome::kMoved) editor_.DeleteSelection();
}

bool BoxPointer::Release(double x, double y, KeyModifiers modifiers) {
  const Drag drag = drag_;
  drag_ = Drag::kNone;
  StopAutoScroll();
  switch (drag) {
    case Drag::kNone: break;
    case Drag::kSelecting:
      mouse_.Release();
      return true;
    case Drag::kPressedOnSelection:  // a click on the selection: the caret goes there
      mouse_.Press(pressX_, pressY_, 1, false);
      mouse_.Release();
      break;
    case Drag::kMovingSelection: DropSelection(x, y, (modifiers & kControl) != 0); break;
  }
  return false;
}

void BoxPointer::DropSelection(double x, double y, bool copy) {
  editor_.MoveSelectionTo(view_.PositionAt(x, y), copy);
}

void BoxPointer::CaptureLost() {
  if (drag_ == Drag::kSelecting) mouse_.Release();
  drag_ = Drag::kNone;
  StopAutoScroll();
}

// ---------------------------------------------------------------------------------------------
// Auto-scroll: while a selecting drag is held past the top or bottom edge, the timer scrolls on,
// faster the farther the pointer is.

double BoxPointer::AutoScrollSpeed(double distance) {
  return std::min(1000.0, 20 + distance * distance / 8);
}

void BoxPointer::UpdateAutoScroll() {
  const bool past = pointerY_ < 0 || pointerY_ >= view_.Height();
  if (past && !autoScrolling_) {
    autoScrolling_ = true;
    pendingLines_ = 0;
    host_.StartAutoScrollTimer(kAutoScrollInterval);
  } else if (!past) {
    StopAutoScroll();
  }
}

void BoxPointer::StopAutoScroll() {
  if (!autoScrolling_) return;
  autoScrolling_ = false;
  host_.StopAutoScrollTimer();
}

void BoxPointer::AutoScrollTick() {
  if (drag_ != Drag::kSelecting || !autoScrolling_) return StopAutoScroll();
  const double distance = pointerY_ < 0 ? -pointerY_ : pointerY_ - view_.Height() + 1;
  if (distance <= 0) return StopAutoScroll();
  pendingLines_ += AutoScrollSpeed(distance) * kAutoScrollInterval / 1000.0;
  // Each drag past the edge scrolls a line and extends the selection to the line come into view.
  for (; pendingLines_ >= 1; pendingLines_ -= 1) mouse_.Drag(pointerX_, pointerY_);
}

// ---------------------------------------------------------------------------------------------
// Wheel

void BoxPointer::Wheel(int delta, int deltaPerNotch, int linesPerNotch) {
  if (deltaPerNotch <= 0) return;
  // Touchpads and fine-stepped wheels turn by fractions of a notch: they add up.
  wheelRemainder_ += delta;
  const int notches = wheelRemainder_ / deltaPerNotch;
  wheelRemainder_ -= notches * deltaPerNotch;
  if (notches == 0) return;
  const int lines = linesPerNotch < 1 ? view_.VisibleLineCount() : linesPerNotch;
  view_.ScrollLines(-notches * lines);
}

}  // namespace box
