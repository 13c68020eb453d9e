// Every change of a control's text, made on the document and told to the watchers with the
// selection before and after it: a program's, which forgets the history, and a user's, recorded
// in the history, from which Undo takes it back and Redo brings it again.
#pragma once

#include <cstddef>
#include <string_view>

#include "BlockBuffer.h"
#include "ColorPalette.h"
#include "Document.h"
#include "EditHistory.h"
#include "FormatRuns.h"
#include "RichEditChange.h"
#include "TextSelection.h"
#include "TextSnapshot.h"
#include "WatcherList.h"

namespace box {

class TextEdits {
 public:
  using Format = FormatRuns::Format;

  // Edits document, moving selection, telling watchers, the colours from palette; all of them
  // must outlive this. The text never grows past textLimit bytes.
  TextEdits(Document& document, TextSelection& selection, const ColorPalette& palette, const WatcherList& watchers,
            std::size_t textLimit);

  const EditHistory& History() const { return history_; }

  // Program code replaces the selection with bytes (as much as fits under the text limit) in the
  // insertion point's format, which the insertion point keeps, or gives the selection format:
  // neither is undoable, and a replacement forgets the history, whose positions no longer hold.
  void ReplaceByProgram(std::string_view bytes);
  void FormatByProgram(Format format);

  // Replaces [begin, end) (within the text) with bytes in format, as much as fits under the
  // text limit, leaving the insertion point after them, and records the edit. Either completes or,
  // when memory runs out, throws std::bad_alloc having changed nothing.
  void Replace(std::size_t begin, std::size_t end, std::string_view bytes, Format format, EditKind kind);
  // The same with bytes in blocks, which the text takes over: bytes is left empty.
  void Replace(std::size_t begin, std::size_t end, BlockBuffer<TextByte>&& bytes, Format format, EditKind kind);
  // Moves (or copies) the selection's bytes to position as one step, in the format of the byte
  // before where they land; they end selected. Nothing happens when position is within the
  // selection or the selection is empty.
  void MoveSelection(std::size_t position, bool copy);
  // Takes back the last step, or brings back the last one taken back; false with nothing to do.
  bool Undo();
  bool Redo();

 private:
  // Makes an edit of bytes (a std::string_view, or a BlockBuffer<TextByte> taken over), tells it,
  // and returns its record. selectInserted leaves the inserted bytes selected rather than the
  // insertion point after them.
  template <class Bytes>
  Edit MakeEdit(std::size_t begin, std::size_t end, Bytes& bytes, Format format, EditKind kind, bool selectInserted);
  // Undoing (or redoing) edit: the bytes it keeps and those of its other side in the text change
  // places; a whole-text edit's texts are exchanged.
  void UndoEdit(Edit& edit);
  void RedoEdit(Edit& edit);
  void ExchangeBytes(Edit& edit, bool undoing, EditKind kind, ByteRange selectionAfter);
  void ExchangeText(Document& other, EditKind kind, ByteRange selectionAfter);
  // The selection becomes after; watchers are told the change.
  void SelectAndTell(EditKind kind, std::size_t position, const RemovedText& removed, std::size_t inserted,
                     ByteRange before, ByteRange after);

  Document& document_;
  TextSelection& selection_;
  const ColorPalette& palette_;
  const WatcherList& watchers_;
  std::size_t textLimit_;
  EditHistory history_;
};

}  // namespace box
