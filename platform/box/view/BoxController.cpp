// The box's behaviour: commands, mouse, auto-scroll, wheel, context menu, clipboard and drops.
#include "BoxController.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace sys {
namespace {

constexpr int kExtendOffset = static_cast<int>(BoxCommand::kExtendCharacterLeft);

}  // namespace

BoxController::BoxController(BoxEditor& editor, EditView& view, BoxHost& host)
    : editor_(editor), view_(view), host_(host), mouse_(editor, view), composition_(editor, view) {}

void BoxController::Resize(double width, double height) {
  textArea_ = BoxRules::TextArea(width, height);
  view_.Resize(textArea_.width, textArea_.height);
}

// ---------------------------------------------------------------------------------------------
// Focus and the caret's blink

void BoxController::FocusChanged(bool focused) {
  view_.SetFocused(focused);
  if (focused) return RestartCaretBlink();
  composition_.Complete();
  host_.StopCaretBlinkTimer();
}

void BoxController::RestartCaretBlink() {
  view_.SetCaretVisible(true);
  if (view_.Focused() && flashTime_ > 0) {
    host_.StartCaretBlinkTimer(flashTime_ / 2);
  } else {
    host_.StopCaretBlinkTimer();
  }
}

void BoxController::CaretBlinkTick() { view_.SetCaretVisible(!view_.CaretVisible()); }

void BoxController::SetClickRules(const ClickRules& rules, double dragDistance) {
  clicks_.SetRules(rules);
  mouse_.SetWordTakesSpacesAfter(rules.wordTakesSpacesAfter);
  dragDistance_ = dragDistance;
}

bool BoxController::Key(BoxKey key, KeyModifiers modifiers) {
  RestartCaretBlink();
  const std::optional<BoxCommand> command = KeyTable::CommandFor(key, modifiers);
  if (!command) return false;
  Execute(*command);
  return true;
}

void BoxController::Type(std::u16string_view text) {
  RestartCaretBlink();
  const std::u16string characters = typed_.Take(text);
  if (!characters.empty()) editor_.Type(characters);
}

void BoxController::Execute(BoxCommand command) {
  const int index = static_cast<int>(command);
  if (index < 2 * kExtendOffset) {
    const bool extend = index >= kExtendOffset;
    Move(static_cast<BoxCommand>(index % kExtendOffset), extend);
    if (extend) OfferSelection();
    return;
  }
  switch (command) {
    case BoxCommand::kDeleteBackward: editor_.DeleteBackward(false); break;
    case BoxCommand::kDeleteWordBackward: editor_.DeleteBackward(true); break;
    case BoxCommand::kDeleteForward: editor_.DeleteForward(false); break;
    case BoxCommand::kDeleteWordForward: editor_.DeleteForward(true); break;
    case BoxCommand::kDeleteSelection: editor_.DeleteSelection(); break;
    case BoxCommand::kInsertLineBreak: editor_.InsertLineBreak(); break;
    case BoxCommand::kUndo: editor_.Undo(); break;
    case BoxCommand::kRedo: editor_.Redo(); break;
    case BoxCommand::kCut: Cut(); break;
    case BoxCommand::kCopy: Copy(); break;
    case BoxCommand::kPaste: Paste(); break;
    case BoxCommand::kSelectAll:
      editor_.SelectAll();
      OfferSelection();
      break;
    default: break;  // the motions, above
  }
}

void BoxController::Move(BoxCommand motion, bool extend) {
  switch (motion) {
    case BoxCommand::kCharacterLeft: return editor_.Move(BoxEditor::Step::kCharacterLeft, extend);
    case BoxCommand::kCharacterRight: return editor_.Move(BoxEditor::Step::kCharacterRight, extend);
    case BoxCommand::kWordLeft: return editor_.Move(BoxEditor::Step::kWordLeft, extend);
    case BoxCommand::kWordRight: return editor_.Move(BoxEditor::Step::kWordRight, extend);
    case BoxCommand::kDocumentStart: return editor_.Move(BoxEditor::Step::kDocumentStart, extend);
    case BoxCommand::kDocumentEnd: return editor_.Move(BoxEditor::Step::kDocumentEnd, extend);
    default: break;
  }
  using LineMotion = EditView::LineMotion;
  LineMotion line = LineMotion::kLineEnd;
  switch (motion) {
    case BoxCommand::kLineUp: line = LineMotion::kLineUp; break;
    case BoxCommand::kLineDown: line = LineMotion::kLineDown; break;
    case BoxCommand::kPageUp: line = LineMotion::kPageUp; break;
    case BoxCommand::kPageDown: line = LineMotion::kPageDown; break;
    case BoxCommand::kLineStart: line = LineMotion::kLineStart; break;
    default: break;
  }
  const EditView::Target target = view_.MotionTarget(line);
  const std::size_t caret = target.hit.position;
  editor_.Select(extend ? editor_.Anchor() : caret, caret, {target.hit.atLineEnd, target.desiredX});
}

// ---------------------------------------------------------------------------------------------
// Mouse

void BoxController::MousePress(Button button, double x, double y, std::int64_t time, KeyModifiers modifiers) {
  RestartCaretBlink();
  switch (button) {
    case Button::kLeft: PressLeft(x, y, time, modifiers); break;
    case Button::kMiddle: PressMiddle(x, y); break;
    case Button::kRight: clicks_.Reset(); break;
  }
}

void BoxController::PressLeft(double x, double y, std::int64_t time, KeyModifiers modifiers) {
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

void BoxController::MouseDoubleClick(double x, double y, std::int64_t time) {
  const int before = clicks_.Count();
  if (clicks_.DoubleClick(x, y, time) == before) return;  // counted already
  pointerX_ = x;
  pointerY_ = y;
  mouse_.Press(x, y, 2, false);
  drag_ = Drag::kSelecting;
}

void BoxController::PressMiddle(double x, double y) {
  clicks_.Reset();
  // Where the system keeps a primary selection, the middle button pastes it where it is pressed.
  const std::optional<std::u16string> primary = host_.PrimarySelectionContents();
  if (!primary) return;
  mouse_.Press(x, y, 1, false);
  mouse_.Release();
  editor_.Paste(*primary);
}

bool BoxController::OnSelection(double x, double y) {
  if (!editor_.HasSelection() || y < 0 || y >= view_.Height()) return false;
  const std::size_t position = view_.PositionAt(x, y);
  const std::size_t start = std::min(editor_.Anchor(), editor_.Caret());
  const std::size_t end = std::max(editor_.Anchor(), editor_.Caret());
  return position >= start && position < end;
}

void BoxController::MouseMove(double x, double y) {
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
void BoxController::MoveSelectionOut() {
  const BoxHost::DragOutcome outcome = host_.DragOut(editor_.Selection());
  if (outcome == BoxHost::DragOutcome::kNotStarted) return;  // the drag stays within the box
  drag_ = Drag::kNone;
  if (outcome == BoxHost::DragOutcome::kMoved) editor_.DeleteSelection();
}

void BoxController::MouseRelease(double x, double y, KeyModifiers modifiers) {
  const Drag drag = drag_;
  drag_ = Drag::kNone;
  StopAutoScroll();
  switch (drag) {
    case Drag::kNone: break;
    case Drag::kSelecting:
      mouse_.Release();
      OfferSelection();
      break;
    case Drag::kPressedOnSelection:  // a click on the selection: the caret goes there
      mouse_.Press(pressX_, pressY_, 1, false);
      mouse_.Release();
      break;
    case Drag::kMovingSelection: DropSelection(x, y, (modifiers & kControl) != 0); break;
  }
}

void BoxController::MouseCaptureLost() {
  if (drag_ == Drag::kSelecting) mouse_.Release();
  drag_ = Drag::kNone;
  StopAutoScroll();
}

// ---------------------------------------------------------------------------------------------
// Auto-scroll: while a selecting drag is held past the top or bottom edge, the timer scrolls on,
// faster the farther the pointer is.

double BoxController::AutoScrollSpeed(double distance) {
  return std::min(1000.0, 20 + distance * distance / 8);
}

void BoxController::UpdateAutoScroll() {
  const bool past = pointerY_ < 0 || pointerY_ >= view_.Height();
  if (past && !autoScrolling_) {
    autoScrolling_ = true;
    pendingLines_ = 0;
    host_.StartAutoScrollTimer(kAutoScrollInterval);
  } else if (!past) {
    StopAutoScroll();
  }
}

void BoxController::StopAutoScroll() {
  if (!autoScrolling_) return;
  autoScrolling_ = false;
  host_.StopAutoScrollTimer();
}

void BoxController::AutoScrollTick() {
  if (drag_ != Drag::kSelecting || !autoScrolling_) return StopAutoScroll();
  const double distance = pointerY_ < 0 ? -pointerY_ : pointerY_ - view_.Height() + 1;
  if (distance <= 0) return StopAutoScroll();
  pendingLines_ += AutoScrollSpeed(distance) * kAutoScrollInterval / 1000.0;
  // Each drag past the edge scrolls a line and extends the selection to the line come into view.
  for (; pendingLines_ >= 1; pendingLines_ -= 1) mouse_.Drag(pointerX_, pointerY_);
}

// ---------------------------------------------------------------------------------------------
// Wheel, context menu

void BoxController::Wheel(int delta, int deltaPerNotch, int linesPerNotch) {
  if (deltaPerNotch <= 0) return;
  // Touchpads and fine-stepped wheels turn by fractions of a notch: they add up.
  wheelRemainder_ += delta;
  const int notches = wheelRemainder_ / deltaPerNotch;
  wheelRemainder_ -= notches * deltaPerNotch;
  if (notches == 0) return;
  const int lines = linesPerNotch < 1 ? view_.VisibleLineCount() : linesPerNotch;
  view_.ScrollLines(-notches * lines);
}

std::vector<ContextMenuItem> BoxController::OpenContextMenu() {
  clicks_.Reset();
  // The selection the menu acts on stays in sight while the menu has the focus.
  view_.SetSelectionShownUnfocused(true);
  return ContextMenuModel::Items({editor_.CanUndo(), editor_.CanRedo(), editor_.HasSelection(), host_.ClipboardHasText(),
                                  editor_.Control().Length() > 0});
}

void BoxController::CloseContextMenu(std::optional<BoxCommand> chosen) {
  view_.SetSelectionShownUnfocused(false);
  if (chosen) Execute(*chosen);
}

// ---------------------------------------------------------------------------------------------
// Clipboard and drops

void BoxController::Copy() {
  if (editor_.HasSelection()) host_.SetClipboard(editor_.Selection());
}

// The selection goes only once the clipboard holds it: a clipboard another program keeps open
// must not cost the user the text.
void BoxController::Cut() {
  if (editor_.HasSelection() && host_.SetClipboard(editor_.Selection())) editor_.DeleteSelection();
}

void BoxController::Paste() {
  const std::optional<std::u16string> text = host_.ClipboardContents();
  if (text) editor_.Paste(*text);
}

void BoxController::OfferSelection() {
  if (editor_.HasSelection()) host_.OfferSelection([this] { return CurrentSelection(); });
}

std::optional<ClipboardText> BoxController::CurrentSelection() const {
  if (!editor_.HasSelection()) return std::nullopt;
  return editor_.Selection();
}

void BoxController::Drop(double x, double y, std::u16string_view text) {
  if (text.empty()) return;
  editor_.SetCaret(view_.PositionAt(x, y), false);
  editor_.Paste(text);
}

void BoxController::DropSelection(double x, double y, bool copy) {
  editor_.MoveSelectionTo(view_.PositionAt(x, y), copy);
}

}  // namespace sys
