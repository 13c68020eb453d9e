// The box's editing commands and how they join into undo steps.
#include "TextEditing.h"

#include <algorithm>

#include "BoxRules.h"
#include "EditView.h"

namespace sys {

// Only references are kept, so the view, control and code page must outlive this object.
TextEditing::TextEditing(EditView& view, RichEditControl& control, const CodePage& codePage)
    : view_(view), control_(control), codePage_(codePage) {}

// Every edit passes here: the view's desiredX_ is reset before the control changes, and the caret
// is scrolled into view after it.
void TextEditing::EditBytes(std::size_t begin, std::size_t end, std::string_view bytes, EditKind kind) {
  view_.desiredX_.reset();
  // The bytes take the format before them, whatever program code set for the insertion point.
  control_.EditRange(begin, end, bytes, kind);
  view_.EnsureCaretVisible();
}

void TextEditing::ReplaceSelectionWith(std::u16string_view text, EditKind kind) {
  // Text passes BoxRules::PastedText before it is encoded.
  std::string bytes = codePage_.Encode(BoxRules::PastedText(text));
  // Only whole characters go in, as many as the text limit has room for.
  const std::size_t room = control_.TextLimit() - std::min(control_.TextLimit(), control_.Length() - view_.SelectionBytes());
  if (bytes.size() > room) {
    std::size_t fits = 0;
    // Decoding room + 1 bytes also reports a character starting exactly at room, so the last
    // reported start at or below room is where the whole characters end: two-byte characters with
    // room 5 keep 4 bytes.
    codePage_.Decode(std::string_view(bytes).substr(0, room + 1), std::u16string(room + 1, u'\0').data(),
                     [&](std::size_t byte, std::size_t) {
                       if (byte <= room) fits = byte;
                     });
    bytes.resize(fits);
  }
  // With nothing to insert and nothing selected, no edit is made; with a selection, the empty
  // bytes delete it.
  if (bytes.empty() && !view_.HasSelection()) return;
  EditBytes(view_.SelectionStart(), view_.SelectionEnd(), bytes, kind);
}

void TextEditing::Type(std::u16string_view text) { ReplaceSelectionWith(text, EditKind::kTyping); }

void TextEditing::Paste(std::u16string_view text) {
  // An empty paste leaves a selection in place, unlike Type with empty text.
  if (text.empty()) return;
  ReplaceSelectionWith(text, EditKind::kPaste);
}

void TextEditing::InsertLineBreak() { EditBytes(view_.SelectionStart(), view_.SelectionEnd(), "\n", EditKind::kTyping); }

void TextEditing::DeleteSelection() {
  if (view_.HasSelection()) EditBytes(view_.SelectionStart(), view_.SelectionEnd(), {}, EditKind::kDeletion);
}

// A selection is deleted whole, whatever word says; at the text's start from equals caret and
// nothing is edited.
void TextEditing::DeleteBackward(bool word) {
  if (view_.HasSelection()) return DeleteSelection();
  const std::size_t caret = view_.Caret();
  const std::size_t from = word ? view_.boundaries_.WordLeft(caret) : view_.boundaries_.PreviousCharacter(caret);
  if (from != caret) EditBytes(from, caret, {}, EditKind::kDeletion);
}

void TextEditing::DeleteForward(bool word) {
  if (view_.HasSelection()) return DeleteSelection();
  const std::size_t caret = view_.Caret();
  const std::size_t to = word ? view_.boundaries_.WordRight(caret) : view_.boundaries_.NextCharacter(caret);
  if (to != caret) EditBytes(caret, to, {}, EditKind::kDeletion);
}

// Like EditBytes, the move resets desiredX_ first and scrolls to the caret after.
void TextEditing::MoveSelectionTo(std::size_t position, bool copy) {
  view_.desiredX_.reset();
  control_.MoveSelection(position, copy);
  view_.EnsureCaretVisible();
}

// The caret is scrolled into view only when the control had a step to undo.
bool TextEditing::Undo() {
  if (!control_.Undo()) return false;
  view_.EnsureCaretVisible();
  return true;
}

bool TextEditing::Redo() {
  if (!control_.Redo()) return false;
  view_.EnsureCaretVisible();
  return true;
}

}  // namespace sys
