// Changes of the text: made on the document, told, and the user's recorded, undone and redone.
#include "TextEdits.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "ParagraphIndex.h"
#include "RemovedBytes.h"

namespace box {
namespace {

// What MakeEdit needs of its bytes, read from where they lie or held in blocks.
std::size_t CountOf(std::string_view bytes) { return bytes.size(); }
std::size_t CountOf(const BlockBuffer<TextByte>& bytes) { return bytes.Length(); }
void CutTo(std::string_view& bytes, std::size_t count) { bytes = bytes.substr(0, count); }
// Blocks are cut in place by erasing their tail; a view is only narrowed.
void CutTo(BlockBuffer<TextByte>& bytes, std::size_t count) { bytes.Erase(count, bytes.Length()); }
char LastOf(std::string_view bytes) { return bytes.back(); }
// Only called with at least one byte: MakeEdit checks count before it.
char LastOf(const BlockBuffer<TextByte>& bytes) { return static_cast<char>(bytes.At(bytes.Length() - 1)); }
void EnsureRoomFor(std::string_view bytes) { Document::EnsureRoomForInsertion(bytes.size()); }
void EnsureRoomFor(const BlockBuffer<TextByte>& bytes) { Document::EnsureRoomForInsertion(0, bytes.Length()); }
void InsertInto(Document& document, std::size_t position, std::string_view bytes, const FormatRuns& formats) {
  document.Insert(position, bytes, formats);
}
// The blocks are moved into the document, which takes them over and leaves bytes empty for the
// caller.
void InsertInto(Document& document, std::size_t position, BlockBuffer<TextByte>& bytes, const FormatRuns& formats) {
  document.Insert(position, std::move(bytes), formats);
}

}  // namespace

TextEdits::TextEdits(Document& document, TextSelection& selection, const ColorPalette& palette, const WatcherList& watchers,
                     std::size_t textLimit)
    : document_(document), selection_(selection), palette_(palette), watchers_(watchers), textLimit_(textLimit) {}

// The history is forgotten first, so this replacement cannot be undone and no earlier step can be
// undone across it.
void TextEdits::ReplaceByProgram(std::string_view bytes) {
  history_.Forget();
  const ByteRange before = selection_.Range();
  // Room is the limit less the bytes that stay: with limit 100, length 95 and a 3-byte selection,
  // 92 stay and 8 bytes fit; the min keeps room at 0 instead of wrapping when more than the limit
  // would stay.
  const std::size_t room = textLimit_ - std::min(textLimit_, document_.Length() - (before.end - before.start));
  bytes = bytes.substr(0, room);
  const Format format = selection_.InsertionFormat();
  FormatRuns formats;
  formats.Insert(0, bytes.size(), format);
  const ByteRange after{before.start + bytes.size(), before.start + bytes.size()};
  // With nobody to tell, the removed bytes need not outlive the erase.
  if (watchers_.Empty()) {
    document_.Erase(before.start, before.end);
    document_.Insert(before.start, bytes, formats);
    selection_.Select(after, document_);
  } else {
    // The removed bytes are kept until the watchers have been told.
    const FormatRuns removedFormats = document_.Formats().Slice(before.start, before.end);
    // RemovedBytes reads these blocks and formats where they lie, so both must live until
    // SelectAndTell returns.
    const BlockBuffer<TextByte> removed = document_.Take(before.start, before.end);
    document_.Insert(before.start, bytes, formats);
    SelectAndTell(EditKind::kProgram, before.start,
                  RemovedBytes(removed, 0, before.end - before.start, removedFormats, 0, palette_), bytes.size(), before,
                  after);
  }
  selection_.SetInsertionFormat(format);  // the insertion point keeps the format it inserted in
}

void TextEdits::FormatByProgram(Format format) {
  const ByteRange range = selection_.Range();
  // Recolouring is told as removing and inserting the same bytes: the old formats, sliced only
  // when someone will be told, pair with the bytes still in the document, and the selection is
  // told as unchanged.
  const FormatRuns was = watchers_.Empty() ? FormatRuns{} : document_.Formats().Slice(range.start, range.end);
  document_.SetFormat(range.start, range.end, format);
  selection_.SetInsertionFormat(format);
  if (watchers_.Empty()) return;
  const std::size_t length = range.end - range.start;
  watchers_.Tell(EditKind::kProgram, range.start, RemovedBytes(document_.Bytes(), range.start, length, was, 0, palette_),
                 length, range, range);
}

void TextEdits::Replace(std::size_t begin, std::size_t end, std::string_view bytes, Format format, EditKind kind) {
  // MakeEdit runs in full, the text already changed and the watchers told, before the history
  // records the edit.
  history_.Record(MakeEdit(begin, end, bytes, format, kind, false));
}

void TextEdits::Replace(std::size_t begin, std::size_t end, BlockBuffer<TextByte>&& bytes, Format format, EditKind kind) {
  history_.Record(MakeEdit(begin, end, bytes, format, kind, false));
}

template <class Bytes>
Edit TextEdits::MakeEdit(std::size_t start, std::size_t end, Bytes& bytes, Format format, EditKind kind, bool selectInserted) {
  // The same room rule as ReplaceByProgram, with [start, end) as the bytes that go.
  const std::size_t room = textLimit_ - std::min(textLimit_, document_.Length() - (end - start));
  if (CountOf(bytes) > room) CutTo(bytes, room);
  const std::size_t count = CountOf(bytes);
  Edit edit;
  edit.position = start;
  edit.removedLength = end - start;
  edit.insertedLength = count;
  edit.kind = kind;
  edit.selectionBefore = selection_.Range();
  edit.selectionAfter = {selectInserted ? start : start + count, start + count};
  edit.endsInLineBreak = count > 0 && ParagraphIndex::IsLineBreak(LastOf(bytes));
  // Nothing removed and nothing inserted: the text, the selection and the watchers are left alone.
  if (start == end && count == 0) return edit;
  // Everything the edit and its record allocate comes first, while the text is as it was.
  edit.insertedFormats.Insert(0, count, format);
  history_.ReserveStep();
  // Replacing every byte of a non-empty text, such as [0, 10) of 10 bytes, swaps whole documents
  // instead of taking bytes; an empty text never takes this way, since end must be above 0.
  const bool wholeText = start == 0 && end > 0 && end == document_.Length();
  if (wholeText) {
    edit.otherText = std::make_unique<Document>();
  } else {
    // Only a partial edit slices the removed formats: a whole-text edit keeps them inside
    // otherText.
    edit.removedFormats = document_.Formats().Slice(start, end);
  }
  // Room is reserved before any change, so running out of memory throws with the text as it was.
  EnsureRoomFor(bytes);
  if (wholeText) {
    // The whole text goes: the record takes it as it stands, and the control starts afresh.
    document_.Swap(*edit.otherText);
    try {
      InsertInto(document_, 0, bytes, edit.insertedFormats);
    } catch (...) {
      document_.Swap(*edit.otherText);  // the text as it was; what was half made goes with the record
      throw;
    }
    const Document& removed = *edit.otherText;
    SelectAndTell(kind, 0, RemovedBytes(removed.Bytes(), 0, end, removed.Formats(), 0, palette_), count,
                  edit.selectionBefore, edit.selectionAfter);
  } else {
    // The removed bytes move into the record, where undo finds them, and are told from there.
    edit.away = document_.Take(start, end);
    InsertInto(document_, start, bytes, edit.insertedFormats);
    SelectAndTell(kind, start, RemovedBytes(edit.away, 0, end - start, edit.removedFormats, 0, palette_), count,
                  edit.selectionBefore, edit.selectionAfter);
  }
  selection_.SetInsertionFormat(format);  // the insertion point keeps the format it inserted in
  return edit;
}

void TextEdits::MoveSelection(std::size_t position, bool copy) {
  const std::size_t start = selection_.Start();
  const std::size_t end = selection_.End();
  position = std::min(position, document_.Length());
  // A drop onto the selection or its edges, or with nothing selected, does nothing and records
  // nothing.
  if (start == end || (position >= start && position <= end)) return;
  // A copy that shares the text's blocks: the text copies one only when it changes it.
  BlockBuffer<TextByte> bytes = document_.Bytes().Slice(start, end);
  // A move deletes before it inserts: running out of memory must come before the deletion.
  Document::EnsureRoomForInsertion(0, bytes.Length());
  bool joined = false;
  if (!copy) {
    std::string_view nothing;
    history_.Record(MakeEdit(start, end, nothing, document_.FormatOfRange(start, end), EditKind::kDrop, false));
    // The deletion shifts a later target back: the selection [2, 5) dropped at 8 lands at 5; a
    // target before start does not move.
    if (position > end) position -= end - start;
    joined = true;
  }
  // selectInserted leaves the inserted bytes selected; for a move, the insertion is marked joined
  // to the deletion just recorded, so the two make one step of the history.
  Edit insertion = MakeEdit(position, position, bytes, document_.FormatOfRange(position, position), EditKind::kDrop, true);
  insertion.joinedToPrevious = joined;
  history_.Record(std::move(insertion));
}

bool TextEdits::Undo() { return history_.Undo([this](Edit& edit) { UndoEdit(edit); }); }

bool TextEdits::Redo() { return history_.Redo([this](Edit& edit) { RedoEdit(edit); }); }

void TextEdits::UndoEdit(Edit& edit) {
  // Undo puts the caret where the step began, as the history works it out; redo uses the selection
  // the edit recorded.
  const ByteRange selection = EditHistory::SelectionAfterUndo(edit);
  // A whole-text edit is undone by swapping the documents back, so otherText then holds the text
  // the edit made, ready for redo.
  if (edit.otherText) return ExchangeText(*edit.otherText, EditKind::kUndo, selection);
  ExchangeBytes(edit, true, EditKind::kUndo, selection);
}

void TextEdits::RedoEdit(Edit& edit) {
  // A whole-text edit's other text is the text as the edit left it, typing joined to it included.
  if (edit.otherText) return ExchangeText(*edit.otherText, EditKind::kRedo, edit.selectionAfter);
  ExchangeBytes(edit, false, EditKind::kRedo, edit.selectionAfter);
}

void TextEdits::ExchangeBytes(Edit& edit, bool undoing, EditKind kind, ByteRange selectionAfter) {
  // One routine serves both ways: inText is what the document holds now, and kept is what
  // edit.away holds. An edit at 4 that removed 2 bytes and inserted 5 undoes by taking [4, 9) and
  // inserting the 2 kept bytes; edit.away then holds those 5, so redo takes [4, 6) and puts them
  // back.
  const std::size_t inText = undoing ? edit.insertedLength : edit.removedLength;
  const std::size_t kept = undoing ? edit.removedLength : edit.insertedLength;
  const FormatRuns& inTextFormats = undoing ? edit.insertedFormats : edit.removedFormats;
  const FormatRuns& keptFormats = undoing ? edit.removedFormats : edit.insertedFormats;
  // Room is ensured before Take, so a failure leaves both the text and the record untouched.
  Document::EnsureRoomForInsertion(0, kept);
  const ByteRange before = selection_.Range();
  BlockBuffer<TextByte> taken = document_.Take(edit.position, edit.position + inText);
  document_.Insert(edit.position, std::move(edit.away), keptFormats);
  // What was taken replaces the moved-out bytes, so the record holds the bytes now out of the
  // text, ready for the opposite exchange.
  edit.away = std::move(taken);
  SelectAndTell(kind, edit.position, RemovedBytes(edit.away, 0, inText, inTextFormats, 0, palette_), kept, before,
                selectionAfter);
}

void TextEdits::ExchangeText(Document& other, EditKind kind, ByteRange selectionAfter) {
  const ByteRange before = selection_.Range();
  // After the swap, other holds the text as it was, told as removed in full, and the whole new
  // text is told as inserted.
  document_.Swap(other);
  SelectAndTell(kind, 0, RemovedBytes(other.Bytes(), 0, other.Length(), other.Formats(), 0, palette_), document_.Length(),
                before, selectionAfter);
}

void TextEdits::SelectAndTell(EditKind kind, std::size_t position, const RemovedText& removed, std::size_t inserted,
                              ByteRange before, ByteRange after) {
  // Watchers are told the range Select actually set against the document, not after as it was
  // passed.
  selection_.Select(after, document_);
  watchers_.Tell(kind, position, removed, inserted, before, selection_.Range());
}

}  // namespace box
