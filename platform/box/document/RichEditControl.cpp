// Our rich-edit control: the messages, the append point, and the user's edits settled around.
#include "RichEditControl.h"

#include <algorithm>
#include <utility>

#include "RemovedBytes.h"

namespace box {

// The cap is applied before edits_ is built, so edits_ gets the capped limit; edits_ also keeps
// references to document_, selection_, palette_ and watchers_, all declared, and so constructed,
// ahead of it.
RichEditControl::RichEditControl(sys::ColorRef defaultColor, std::size_t textLimit)
    : palette_(defaultColor),
      textLimit_(std::min(textLimit, kLargestTextLimit)),
      edits_(document_, selection_, palette_, watchers_, textLimit_) {}

// Appends made in place are settled first because the watcher list decides plain_; with a watcher
// the control is no longer plain, so the append point is recomputed and loading leaves the short
// way.
void RichEditControl::AddWatcher(RichEditWatcher& watcher) {
  Settle();
  watchers_.Add(watcher);
  UpdatePlain();
  UpdateAppendPoint();
}

// Removing the last watcher while the history is empty makes the control plain again, which
// reopens the short way.
void RichEditControl::RemoveWatcher(RichEditWatcher& watcher) {
  Settle();
  watchers_.Remove(watcher);
  UpdatePlain();
  UpdateAppendPoint();
}

// ---------------------------------------------------------------------------------------------
// The messages and the append point

void RichEditControl::SetRange(std::int32_t start, std::int32_t end) {
  Settle();
  const std::size_t length = document_.Length();
  // A negative end means the end, and a negative start collapses the selection to last: on a
  // 10-byte text SetRange(-1, 5) gives the insertion point 5, and SetRange(8, 3) gives [3, 8)
  // after the min and max below.
  const std::size_t last = end < 0 ? length : std::min<std::size_t>(static_cast<std::size_t>(end), length);
  const std::size_t first = start < 0 ? last : std::min<std::size_t>(static_cast<std::size_t>(start), length);
  SelectAndTell(std::min(first, last), std::max(first, last));
  UpdateAppendPoint();
}

void RichEditControl::SelectAndTell(std::size_t start, std::size_t end) {
  const ByteRange before = selection_.Range();
  selection_.Select({start, end}, document_);
  watchers_.Tell(EditKind::kSelection, start, RemovedBytes::None(), 0, before, selection_.Range());
}

void RichEditControl::ReplaceOneElsewhere(char byte) {
  Settle();
  // The byte goes straight to the end, untold and unrecorded, only at the append point with room
  // under the limit; anything else goes through Replace as a NUL-terminated one-byte string.
  if (append_.Here() && document_.Length() < textLimit_) return AppendAtEnd(byte);
  const char text[2] = {byte, '\0'};
  Replace(text);
}

void RichEditControl::AppendAtEnd(char byte) {
  document_.Append(byte, selection_.InsertionFormat());
  selection_.CollapseTo(document_.Length());
  UpdateAppendPoint();
}

void RichEditControl::ColorChangedBeforeRun() { UpdateAppendPoint(); }

void RichEditControl::UpdateAppendPoint() {
  // plain_ is required because an append taken here skips both the watchers and the history.
  const bool atEnd = plain_ && selection_.Empty() && selection_.Start() == document_.Length();
  append_.Update(document_, atEnd, selection_.InsertionFormat(), textLimit_);
}

void RichEditControl::FormatSelection(sys::ColorRef color) {
  Settle();
  edits_.FormatByProgram(palette_.FormatOf(color));
}

void RichEditControl::Replace(const char* text) {
  Settle();
  edits_.ReplaceByProgram(text);
  Edited();
}

// ---------------------------------------------------------------------------------------------
// The user's edits, settled before and the append point set after

void RichEditControl::EditSelection(std::string_view bytes, EditKind kind) {
  Settle();
  edits_.Replace(selection_.Start(), selection_.End(), bytes, selection_.InsertionFormat(), kind);
  Edited();
}

void RichEditControl::EditRange(std::size_t begin, std::size_t end, std::string_view bytes, EditKind kind) {
  Settle();
  const ByteRange range = Clamped(begin, end);
  edits_.Replace(range.start, range.end, bytes, document_.FormatOfRange(range.start, range.end), kind);
  Edited();
}

void RichEditControl::EditRangeTaking(std::size_t begin, std::size_t end, BlockBuffer<TextByte>&& bytes, EditKind kind) {
  Settle();
  const ByteRange range = Clamped(begin, end);
  edits_.Replace(range.start, range.end, std::move(bytes), document_.FormatOfRange(range.start, range.end), kind);
  Edited();
}

// On a 10-byte text, Clamped(7, 50) gives [7, 10) and Clamped(12, 50) gives [10, 10).
ByteRange RichEditControl::Clamped(std::size_t begin, std::size_t end) const {
  end = std::min(end, document_.Length());
  return {std::min(begin, end), end};
}

void RichEditControl::MoveSelection(std::size_t position, bool copy) {
  Settle();
  edits_.MoveSelection(position, copy);
  Edited();
}

bool RichEditControl::Undo() {
  Settle();
  // A failed Undo changed nothing, so plain_ and the append point stay as they were.
  if (!edits_.Undo()) return false;
  Edited();
  return true;
}

bool RichEditControl::Redo() {
  Settle();
  if (!edits_.Redo()) return false;
  Edited();
  return true;
}

void RichEditControl::Edited() {
  // UpdatePlain must come first: UpdateAppendPoint reads plain_, and ReplaceByProgram forgets the
  // history, which can make the control plain again.
  UpdatePlain();
  UpdateAppendPoint();
}

std::string RichEditControl::Text() const {
  std::string text;
  CopyBytes(0, Length(), text);
  return text;
}

}  // namespace box
