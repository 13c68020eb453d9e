// The box's editing commands over its control: typing, pasting, deleting (a character, a word or
// the selection), line breaks, moving or copying the selection, and Undo and Redo. Each is one
// edit of the control, of the kind that says how its history joins it. Text goes in encoded in
// the box's code page, as much as the text limit takes, in whole characters.
#pragma once

#include <cstddef>
#include <string_view>

#include "CodePage.h"
#include "RichEditControl.h"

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

 private:
  void ReplaceSelectionWith(std::u16string_view text, EditKind kind);
  void EditBytes(std::size_t begin, std::size_t end, std::string_view bytes, EditKind kind);

  EditView& view_;
  RichEditControl& control_;
  const CodePage& codePage_;
};

}  // namespace sys
