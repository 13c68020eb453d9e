// The box's editor: the selection, editing commands and their undo steps, clipboard snapshots.
#include "BoxEditor.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "PastedBytes.h"

namespace box {

BoxEditor::BoxEditor(RichEditControl& control, const sys::CodePage& codePage, LayoutCache& layout)
    : control_(control), codePage_(codePage), boundaries_(control, codePage, layout) {
  // The editor stays registered until its destructor removes it, so the control must outlive it.
  control_.AddWatcher(*this);
}

BoxEditor::~BoxEditor() { control_.RemoveWatcher(*this); }

// ---------------------------------------------------------------------------------------------
// Selection

void BoxEditor::Place(std::size_t anchor, std::size_t caret, CaretPlacement placement) {
  anchor = std::min(anchor, control_.Length());
  caret = std::min(caret, control_.Length());
  // The control tells the editor of the change (Changed), which forgets where the caret stood;
  // it is set again here.
  control_.SetSelection(static_cast<std::int32_t>(std::min(anchor, caret)), static_cast<std::int32_t>(std::max(anchor, caret)));
  // Set after SetSelection, whose Changed call clears these; caret equal to anchor counts as at
  // the end.
  caretAtStart_ = caret < anchor;
  caretAtLineEnd_ = placement.atLineEnd;
  desiredX_ = placement.desiredX;
  // The follower is told only once the selection and placement are both set.
  if (follower_) follower_->CaretPlaced();
}

void BoxEditor::Select(std::size_t anchor, std::size_t caret, CaretPlacement placement) {
  Place(anchor, caret, placement);
  Reveal();
}

void BoxEditor::SetCaret(std::size_t position, bool extend) {
  position = std::min(position, control_.Length());
  Select(extend ? Anchor() : position, position);
}

void BoxEditor::Move(Step step, bool extend) {
  std::size_t caret = Caret();
  // Left and Right without Shift first take a selection away, to its start or its end.
  const bool collapse = HasSelection() && !extend;
  switch (step) {
    // Only the character moves collapse a selection; word moves go from the caret itself.
    case Step::kCharacterLeft: caret = collapse ? SelectionStart() : boundaries_.PreviousCharacter(caret); break;
    case Step::kCharacterRight: caret = collapse ? SelectionEnd() : boundaries_.NextCharacter(caret); break;
    case Step::kWordLeft: caret = boundaries_.WordLeft(caret); break;
    case Step::kWordRight: caret = boundaries_.WordRight(caret); break;
    case Step::kDocumentStart: caret = 0; break;
    case Step::kDocumentEnd: caret = control_.Length(); break;
  }
  // Without extend the anchor joins the caret, taking any selection away.
  Select(extend ? Anchor() : caret, caret);
}

std::pair<std::size_t, std::size_t> BoxEditor::WordAt(std::size_t position, bool withSpacesAfter) {
  return withSpacesAfter ? boundaries_.WordAndSpacesAfter(position) : boundaries_.WordAround(position);
}

std::pair<std::size_t, std::size_t> BoxEditor::ParagraphAt(std::size_t position) const {
  const ParagraphIndex& paragraphs = control_.Paragraphs();
  const std::size_t paragraph = paragraphs.ParagraphAt(position);
  return {paragraphs.ParagraphStart(paragraph), paragraphs.ParagraphEnd(paragraph, control_.Length())};
}

void BoxEditor::Reveal() {
  if (follower_) follower_->RevealCaret();
}

void BoxEditor::Changed(const RichEditChange&) {
  // Any change to the text or the selection, by whoever, puts the caret at the selection's end
  // with no line end and no kept x; Place sets them again after its own change.
  caretAtStart_ = false;
  caretAtLineEnd_ = false;
  desiredX_.reset();
}

// ---------------------------------------------------------------------------------------------
// Editing

void BoxEditor::EditBytes(std::size_t begin, std::size_t end, std::string_view bytes, EditKind kind) {
  // The bytes take the format before them, whatever program code set for the insertion point.
  control_.EditRange(begin, end, bytes, kind);
  Reveal();
}

std::size_t BoxEditor::Room() const {
  // What stays once the selection is replaced is taken from the limit: limit 100, length 90,
  // selection 5 leaves 85 kept and 15 of room. The min gives 0 rather than wrapping when the kept
  // text already exceeds the limit.
  return control_.TextLimit() - std::min(control_.TextLimit(), control_.Length() - SelectionBytes());
}

void BoxEditor::Type(std::u16string_view text) {
  const std::string bytes = PastedBytes::Encode(codePage_, text);
  // Only whole characters go in, as many as the text limit has room for.
  const std::size_t fits = PastedBytes::WholeCharactersIn(codePage_, bytes, Room());
  // With no room, typing over a selection still replaces it by nothing, deleting it; with no room
  // and no selection there is no edit and no undo step.
  if (fits == 0 && !HasSelection()) return;
  control_.EditRange(SelectionStart(), SelectionEnd(), std::string_view(bytes).substr(0, fits), EditKind::kTyping);
  Reveal();
}

void BoxEditor::Paste(std::unique_ptr<TextSource> source) {
  if (!source || source->Empty()) return;
  BlockBuffer<TextByte> bytes = PastedBytes::EncodeToBlocks(codePage_, *source, Room());
  // The source goes before the edit, so it is not held while the text changes.
  source.reset();
  // As in Type, an empty result still deletes a selection.
  if (bytes.Length() == 0 && !HasSelection()) return;
  // The text takes the blocks over: the pasted bytes stand in memory once.
  control_.EditRangeTaking(SelectionStart(), SelectionEnd(), std::move(bytes), EditKind::kPaste);
  Reveal();
}

void BoxEditor::Paste(std::u16string_view text) {
  // Empty text makes no source and no edit.
  if (!text.empty()) Paste(std::make_unique<Utf16TextSource>(text));
}

void BoxEditor::InsertLineBreak() { EditBytes(SelectionStart(), SelectionEnd(), "\n", EditKind::kTyping); }

void BoxEditor::DeleteSelection() {
  if (HasSelection()) EditBytes(SelectionStart(), SelectionEnd(), {}, EditKind::kDeletion);
}

void BoxEditor::DeleteBackward(bool word) {
  // With a selection, Backspace and Delete remove only it, whichever the word flag.
  if (HasSelection()) return DeleteSelection();
  const std::size_t caret = Caret();
  const std::size_t from = word ? boundaries_.WordLeft(caret) : boundaries_.PreviousCharacter(caret);
  // At the text's start there is nothing before the caret, from equals caret, and no edit is made.
  if (from != caret) EditBytes(from, caret, {}, EditKind::kDeletion);
}

void BoxEditor::DeleteForward(bool word) {
  if (HasSelection()) return DeleteSelection();
  const std::size_t caret = Caret();
  const std::size_t to = word ? boundaries_.WordRight(caret) : boundaries_.NextCharacter(caret);
  // At the text's end to equals caret, so no edit is made.
  if (to != caret) EditBytes(caret, to, {}, EditKind::kDeletion);
}

void BoxEditor::MoveSelectionTo(std::size_t position, bool copy) {
  control_.MoveSelection(position, copy);
  Reveal();
}

bool BoxEditor::Undo() {
  if (!control_.Undo()) return false;
  Reveal();
  return true;
}

bool BoxEditor::Redo() {
  if (!control_.Redo()) return false;
  Reveal();
  return true;
}

std::u16string BoxEditor::TextOf(std::size_t begin, std::size_t end) const {
  std::u16string text;
  ForEachCharacter(control_, codePage_, begin, end, [&](const Character& character) {
    // Each CR unit becomes LF; returning true carries the walk on to end.
    for (char16_t unit : character.units) text += unit == u'\r' ? u'\n' : unit;
    return true;
  });
  return text;
}

}  // namespace box
