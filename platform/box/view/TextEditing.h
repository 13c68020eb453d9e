// The box's editing commands over its control: typing, pasting, deleting (a character, a word or
// the selection), line breaks, moving or copying the selection, and Undo and Redo by the user's
// steps (UndoGrouping). Text goes in encoded in the box's code page, as much as the text limit
// takes, in whole characters.
#pragma once

#include <cstddef>
#include <string_view>

#include "CodePage.h"
#include "RichEditControl.h"
#include "UndoGrouping.h"

namespace sys {

class EditView;

class TextEditing {
 public:
  TextEditing(EditView& view, RichEditControl& control, const CodePage& codePage);
  TextEditing(const TextEditing&) = delete;
  TextEditing& operator=(const TextEditing&) = delete;

  void Type(std::u16string_view text);
  void Paste(std::u16string_view text);
  void InsertLineBreak();
  void DeleteSelection();
  void DeleteBackward(bool word);
  void DeleteForward(bool word);
  void MoveSelectionTo(std::size_t position, bool copy);
  bool Undo();
  bool Redo();

  // The control replaced [position, position + removed) with added bytes.
  void TextChanged(std::size_t position, std::size_t removed, std::size_t added);

 private:
  void ReplaceSelectionWith(std::u16string_view text, UndoGrouping::Kind kind);
  void EditBytes(std::string_view bytes, UndoGrouping::Kind kind);
  void DeleteSelectionAs(UndoGrouping::Kind kind);

  EditView& view_;
  RichEditControl& control_;
  const CodePage& codePage_;
  UndoGrouping groups_;
};

}  // namespace sys
