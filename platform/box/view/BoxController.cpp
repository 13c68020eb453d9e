// The box's behaviour: keys and commands, the pointer's events, context menu, clipboard and drops.
#include "BoxController.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace box {
namespace {

// The motions come first in BoxCommand, twelve plain ones and then their twelve Extend forms in
// the same order, so this index (12) both marks where the extended ones begin and, as a divisor,
// maps each one to its plain motion: kExtendWordLeft is 14, and 14 % 12 = 2, kWordLeft. Reordering
// either half breaks Execute.
constexpr int kExtendOffset = static_cast<int>(BoxCommand::kExtendCharacterLeft);

}  // namespace

BoxController::BoxController(BoxEditor& editor, BoxView& view, BoxHost& host)
    : editor_(editor), view_(view), host_(host), pointer_(editor, view, host), composition_(editor, view) {}

void BoxController::Resize(double width, double height) {
  // The view is sized to the text's area that BoxRules finds within the inside, not to the whole
  // inside.
  textArea_ = BoxRules::TextArea(width, height);
  view_.Resize(textArea_.width, textArea_.height);
}

// ---------------------------------------------------------------------------------------------
// Focus and the caret's blink

void BoxController::FocusChanged(bool focused) {
  // The view learns of the focus first, so that RestartCaretBlink reads Focused() as it now is.
  view_.SetFocused(focused);
  if (focused) return RestartCaretBlink();
  // Losing the focus types what is being composed as shown, before the blink stops.
  composition_.Complete();
  host_.StopCaretBlinkTimer();
}

void BoxController::RestartCaretBlink() {
  view_.SetCaretVisible(true);
  // Each tick toggles the caret, so a flash time of 1060 ticks every 530 ms; at 0 or below the
  // caret stays shown and the timer is stopped.
  if (view_.Focused() && flashTime_ > 0) {
    host_.StartCaretBlinkTimer(flashTime_ / 2);
  } else {
    host_.StopCaretBlinkTimer();
  }
}

void BoxController::CaretBlinkTick() { view_.SetCaretVisible(!view_.CaretVisible()); }

bool BoxController::Key(BoxKey key, KeyModifiers modifiers) {
  // Any key restarts the blink, even one no command is bound to.
  RestartCaretBlink();
  const std::optional<BoxCommand> command = KeyTable::CommandFor(key, modifiers);
  if (!command) return false;
  Execute(*command);
  return true;
}

void BoxController::Type(std::u16string_view text) {
  RestartCaretBlink();
  // typed_ lives across calls, unlike the TypedText a commit makes afresh, so text the toolkit
  // gives a unit at a time can be taken across more than one call.
  const std::u16string characters = typed_.Take(text);
  if (!characters.empty()) editor_.Type(characters);
}

void BoxController::Execute(BoxCommand command) {
  const int index = static_cast<int>(command);
  // Indices below 24 are motions; the upper half extends the selection, which is then offered as
  // the primary selection.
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
    // The motions never reach here; they return above.
    default: break;  // the motions, above
  }
}

void BoxController::Move(BoxCommand motion, bool extend) {
  // These motions need no layout and go to the editor; the rest ask the view where the caret
  // lands.
  switch (motion) {
    case BoxCommand::kCharacterLeft: return editor_.Move(BoxEditor::Step::kCharacterLeft, extend);
    case BoxCommand::kCharacterRight: return editor_.Move(BoxEditor::Step::kCharacterRight, extend);
    case BoxCommand::kWordLeft: return editor_.Move(BoxEditor::Step::kWordLeft, extend);
    case BoxCommand::kWordRight: return editor_.Move(BoxEditor::Step::kWordRight, extend);
    case BoxCommand::kDocumentStart: return editor_.Move(BoxEditor::Step::kDocumentStart, extend);
    case BoxCommand::kDocumentEnd: return editor_.Move(BoxEditor::Step::kDocumentEnd, extend);
    default: break;
  }
  using LineMotion = BoxView::LineMotion;
  // Only kLineEnd is left once the second switch has mapped the others, so it is the starting
  // value.
  LineMotion line = LineMotion::kLineEnd;
  switch (motion) {
    case BoxCommand::kLineUp: line = LineMotion::kLineUp; break;
    case BoxCommand::kLineDown: line = LineMotion::kLineDown; break;
    case BoxCommand::kPageUp: line = LineMotion::kPageUp; break;
    case BoxCommand::kPageDown: line = LineMotion::kPageDown; break;
    case BoxCommand::kLineStart: line = LineMotion::kLineStart; break;
    default: break;
  }
  const BoxView::Target target = view_.MotionTarget(line);
  const std::size_t caret = target.hit.position;
  // Extending keeps the anchor; the placement passes on the line end the hit stands at and the x
  // that a run of vertical moves keeps.
  editor_.Select(extend ? editor_.Anchor() : caret, caret, {target.hit.atLineEnd, target.desiredX});
}

// ---------------------------------------------------------------------------------------------
// The pointer: a press shows the caret, and a selection the pointer made is offered as the
// primary selection.

void BoxController::MousePress(Button button, double x, double y, std::int64_t time, KeyModifiers modifiers) {
  RestartCaretBlink();
  pointer_.Press(button, x, y, time, modifiers);
}

void BoxController::MouseRelease(double x, double y, KeyModifiers modifiers) {
  // Only a release that ends a selection the pointer made offers it.
  if (pointer_.Release(x, y, modifiers)) OfferSelection();
}

// ---------------------------------------------------------------------------------------------
// Context menu

std::vector<ContextMenuItem> BoxController::OpenContextMenu() {
  // The click count starts over, so a click after the menu is not counted with one before it.
  pointer_.ResetClicks();
  // The selection the menu acts on stays in sight while the menu has the focus.
  view_.SetSelectionShownUnfocused(true);
  // The items follow the state at opening: undo, redo, a selection, text on the clipboard, and
  // whether the text is empty.
  return ContextMenuModel::Items({editor_.CanUndo(), editor_.CanRedo(), editor_.HasSelection(), host_.ClipboardHasText(),
                                  editor_.Control().Length() > 0});
}

void BoxController::CloseContextMenu(std::optional<BoxCommand> chosen) {
  // The selection stops showing before the chosen command runs.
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

void BoxController::Paste() { editor_.Paste(host_.ClipboardContents()); }

void BoxController::OfferSelection() {
  // The host gets a callback, not a snapshot: the selection is read when it is asked for, and is
  // none if it has gone by then.
  if (editor_.HasSelection()) host_.OfferSelection([this] { return CurrentSelection(); });
}

std::optional<ClipboardText> BoxController::CurrentSelection() const {
  if (!editor_.HasSelection()) return std::nullopt;
  return editor_.Selection();
}

void BoxController::Drop(double x, double y, std::unique_ptr<TextSource> text) {
  // Nothing dropped leaves the caret where it was.
  if (!text || text->Empty()) return;
  // The caret is placed without extending, so the paste inserts at the drop point rather than
  // replacing a selection.
  editor_.SetCaret(view_.PositionAt(x, y), false);
  editor_.Paste(std::move(text));
}

}  // namespace box
