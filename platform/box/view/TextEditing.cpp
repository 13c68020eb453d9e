// The box's editing commands and how they join into undo steps.
#include "TextEditing.h"

#include <algorithm>

#include "BoxRules.h"
#include "EditView.h"

namespace sys {

TextEditing::TextEditing(EditView& view, RichEditControl& control, const CodePage& codePage)
    : view_(view), control_(control), codePage_(codePage) {}

void TextEditing::EditBytes(std::string_view bytes, UndoGrouping::Kind kind) {
  view_.desiredX_.reset();
  // Selecting again gives the insertion point the format before it, whatever program code set.
  view_.SetCaretAndAnchor(view_.Anchor(), view_.Caret(), false);
  // Every edit is a step of the control's own; the grouping joins them.
  groups_.BeginEdit(control_, kind);
  try {
    control_.EditSelection(bytes, RichEditControl::EditKind::kOther);
  } catch (...) {
    groups_.EndEdit();  // the control changed nothing; the grouping must not wait for the edit
    throw;
  }
  groups_.EndEdit();
  view_.EnsureCaretVisible();
}

void TextEditing::ReplaceSelectionWith(std::u16string_view text, UndoGrouping::Kind kind) {
  std::string bytes = codePage_.Encode(BoxRules::PastedText(text));
  // Only whole characters go in, as many as the text limit has room for.
  const std::size_t room = control_.TextLimit() - std::min(control_.TextLimit(), control_.Length() - view_.SelectionBytes());
  if (bytes.size() > room) {
    std::size_t fits = 0;
    codePage_.Decode(std::string_view(bytes).substr(0, room + 1), std::u16string(room + 1, u'\0').data(),
                     [&](std::size_t byte, std::size_t) {
                       if (byte <= room) fits = byte;
                     });
    bytes.resize(fits);
  }
  if (bytes.empty() && !view_.HasSelection()) return;
  EditBytes(bytes, kind);
}

void TextEditing::Type(std::u16string_view text) { ReplaceSelectionWith(text, UndoGrouping::Kind::kTyping); }

void TextEditing::Paste(std::u16string_view text) {
  if (text.empty()) return;
  ReplaceSelectionWith(text, UndoGrouping::Kind::kOther);
}

void TextEditing::InsertLineBreak() { EditBytes("\n", UndoGrouping::Kind::kOther); }

void TextEditing::DeleteSelection() { DeleteSelectionAs(UndoGrouping::Kind::kOther); }

void TextEditing::DeleteSelectionAs(UndoGrouping::Kind kind) {
  if (view_.HasSelection()) EditBytes({}, kind);
}

void TextEditing::DeleteBackward(bool word) {
  if (!view_.HasSelection()) {
    const std::size_t from = word ? view_.boundaries_.WordLeft(view_.Caret()) : view_.boundaries_.PreviousCharacter(view_.Caret());
    if (from == view_.Caret()) return;
    view_.SetCaretAndAnchor(view_.Caret(), from, false);
    return DeleteSelectionAs(UndoGrouping::Kind::kBackspace);
  }
  DeleteSelection();
}

void TextEditing::DeleteForward(bool word) {
  if (!view_.HasSelection()) {
    const std::size_t to = word ? view_.boundaries_.WordRight(view_.Caret()) : view_.boundaries_.NextCharacter(view_.Caret());
    if (to == view_.Caret()) return;
    view_.SetCaretAndAnchor(view_.Caret(), to, false);
    return DeleteSelectionAs(UndoGrouping::Kind::kDelete);
  }
  DeleteSelection();
}

void TextEditing::MoveSelectionTo(std::size_t position, bool copy) {
  const std::size_t start = view_.SelectionStart();
  const std::size_t end = view_.SelectionEnd();
  position = std::min(position, control_.Length());
  if (start == end || (position >= start && position <= end)) return;
  std::string bytes;
  control_.CopyBytes(start, end, bytes);
  // A move deletes before it inserts: running out of memory must come before the deletion.
  RichEditControl::EnsureRoomForInsertion(bytes.size());
  groups_.BeginCompound();
  try {
    if (!copy) {
      DeleteSelection();
      if (position > end) position -= end - start;
    }
    view_.SetCaretAndAnchor(position, position, false);
    EditBytes(bytes, UndoGrouping::Kind::kOther);
  } catch (...) {
    groups_.EndCompound();
    throw;
  }
  groups_.EndCompound();
  view_.Select(position, view_.Caret());
}

bool TextEditing::Undo() {
  const std::size_t steps = groups_.TakeUndo(control_);
  if (steps == 0) return false;
  for (std::size_t i = 0; i < steps; ++i) control_.Undo();
  view_.EnsureCaretVisible();
  return true;
}

bool TextEditing::Redo() {
  const std::size_t steps = groups_.TakeRedo(control_);
  if (steps == 0) return false;
  for (std::size_t i = 0; i < steps; ++i) control_.Redo();
  view_.EnsureCaretVisible();
  return true;
}

void TextEditing::TextChanged(std::size_t position, std::size_t removed, std::size_t added) {
  if (groups_.Editing()) groups_.Recorded(position, removed, added);
}

}  // namespace sys
