// Our rich-edit control: selection, formats, replacement, user edits and their undo.
#include "RichEditControl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <stdexcept>

namespace box {

RichEditControl::RichEditControl(sys::ColorRef defaultColor, std::size_t textLimit)
    : palette_{defaultColor}, textLimit_(std::min(textLimit, kLargestTextLimit)) {
  formatSlots_.fill({defaultColor, Format{0}});
}

void RichEditControl::SetRange(std::int32_t start, std::int32_t end) {
  Settle();
  const std::size_t length = text_.Length();
  const std::size_t last = end < 0 ? length : std::min<std::size_t>(static_cast<std::size_t>(end), length);
  const std::size_t first = start < 0 ? last : std::min<std::size_t>(static_cast<std::size_t>(start), length);
  SelectAndTell(std::min(first, last), std::max(first, last));
  UpdateAppendPoint();
}

// ---------------------------------------------------------------------------------------------
// The append point

void RichEditControl::ReplaceOneElsewhere(char byte) {
  Settle();
  if (AtAppendPoint() && text_.Length() < textLimit_) return AppendAtEnd(byte);
  const char text[2] = {byte, '\0'};
  Replace(text);
}

void RichEditControl::AppendAtEnd(char byte) {
  const std::size_t at = text_.Length();
  formats_.AppendOne(insertionFormat_);
  text_.AppendAt(at, static_cast<TextByte>(byte));
  paragraphs_.Appended(at, byte);
  selectionStart_ = selectionEnd_ = at + 1;
  UpdateAppendPoint();
}

void RichEditControl::ColorChangedBeforeRun() { UpdateAppendPoint(); }

void RichEditControl::UpdateAppendPoint() {
  appendEnd_ = kNoPoint;
  appendRoom_ = 0;
  runPending_ = false;
  const std::size_t length = text_.Length();
  if (!plain_ || selectionStart_ != selectionEnd_ || selectionStart_ != length) return;
  appendRoom_ = std::min(text_.RoomEnd(), textLimit_);
  appendBase_ = text_.TailBase();
  if (formats_.EndsIn(insertionFormat_)) {
    appendEnd_ = length;
    return;
  }
  runPending_ = true;
  if (insertionFormat_ == FormatBeforeInsertionPoint()) {  // an empty control's, which has no room
    appendEnd_ = length;
    appendRoom_ = 0;
  }
}

// ---------------------------------------------------------------------------------------------
// What a change removed, as its record shows it

class RichEditControl::RemovedBytes final : public RemovedText {
 public:
  RemovedBytes(std::string_view bytes, const FormatRuns& formats, const std::vector<sys::ColorRef>& palette)
      : bytes_(bytes), formats_(formats), palette_(palette) {}
  std::size_t Length() const override { return bytes_.size(); }
  void CopyBytes(std::size_t begin, std::size_t end, std::string& out) const override {
    end = std::min(end, bytes_.size());
    if (begin < end) out.append(bytes_.substr(begin, end - begin));
  }
  void ForEachColorRun(std::size_t begin, std::size_t end, const OnRun& onRun) const override {
    formats_.ForEach(begin, end, [&](std::size_t from, std::size_t to, Format format) { onRun(from, to, palette_[format]); });
  }

 private:
  std::string_view bytes_;
  const FormatRuns& formats_;
  const std::vector<sys::ColorRef>& palette_;
};

class RichEditControl::RemovedDocument final : public RemovedText {
 public:
  RemovedDocument(const Document& document, const std::vector<sys::ColorRef>& palette) : document_(document), palette_(palette) {}
  std::size_t Length() const override { return document_.text.Length(); }
  void CopyBytes(std::size_t begin, std::size_t end, std::string& out) const override {
    end = std::min(end, document_.text.Length());
    if (begin >= end) return;
    out.reserve(out.size() + (end - begin));
    document_.text.ForEachSpan(begin, end, [&out](const TextByte* first, std::size_t count) {
      out.append(reinterpret_cast<const char*>(first), count);
    });
  }
  void ForEachColorRun(std::size_t begin, std::size_t end, const OnRun& onRun) const override {
    document_.formats.ForEach(begin, end,
                              [&](std::size_t from, std::size_t to, Format format) { onRun(from, to, palette_[format]); });
  }

 private:
  const Document& document_;
  const std::vector<sys::ColorRef>& palette_;
};

// ---------------------------------------------------------------------------------------------
// Watchers

void RichEditControl::AddWatcher(RichEditWatcher& watcher) {
  Settle();
  watchers_.push_back(&watcher);
  UpdatePlain();
  UpdateAppendPoint();
}

void RichEditControl::RemoveWatcher(RichEditWatcher& watcher) {
  Settle();
  std::erase(watchers_, &watcher);
  UpdatePlain();
  UpdateAppendPoint();
}

void RichEditControl::Tell(EditKind kind, std::size_t position, const RemovedText& removed, std::size_t inserted,
                           ByteRange before) {
  const RichEditChange change{kind, position, removed, inserted, before, Selection()};
  for (RichEditWatcher* watcher : watchers_) watcher->Changed(change);
}

void RichEditControl::SetSelectionQuietly(ByteRange range) {
  selectionStart_ = std::min(range.start, text_.Length());
  selectionEnd_ = std::min(std::max(range.end, selectionStart_), text_.Length());
  insertionFormat_ = FormatBeforeInsertionPoint();
}

void RichEditControl::SelectAndTell(std::size_t start, std::size_t end) {
  const ByteRange before = Selection();
  SetSelectionQuietly({start, end});
  static const FormatRuns kNoFormats;
  Tell(EditKind::kSelection, start, RemovedBytes({}, kNoFormats, palette_), 0, before);
}

RichEditControl::Format RichEditControl::FormatOfRange(std::size_t begin, std::size_t end) const {
  if (begin < end) return formats_.At(begin);
  if (begin > 0) return formats_.At(begin - 1);
  return formats_.Length() > 0 ? formats_.At(0) : Format{0};
}

// ---------------------------------------------------------------------------------------------
// Program changes

void RichEditControl::FormatSelection(sys::ColorRef color) {
  Settle();
  const Format format = FormatOf(color);
  const FormatRuns was = watchers_.empty() ? FormatRuns{} : formats_.Slice(selectionStart_, selectionEnd_);
  formats_.Set(selectionStart_, selectionEnd_, format);
  insertionFormat_ = format;
  if (watchers_.empty()) return;
  std::string bytes;
  CopyBytes(selectionStart_, selectionEnd_, bytes);
  Tell(EditKind::kProgram, selectionStart_, RemovedBytes(bytes, was, palette_), bytes.size(), Selection());
}

void RichEditControl::Replace(const char* text) {
  Settle();
  ForgetHistory();
  const std::size_t room = textLimit_ - std::min(textLimit_, text_.Length() - (selectionEnd_ - selectionStart_));
  const std::string_view bytes(text, std::min(std::strlen(text), room));
  const std::size_t start = selectionStart_;
  FormatRuns formats;
  formats.Insert(0, bytes.size(), insertionFormat_);
  const Format format = insertionFormat_;
  ReplaceRange(start, selectionEnd_, bytes, formats, EditKind::kProgram, {start + bytes.size(), start + bytes.size()});
  insertionFormat_ = format;  // the insertion point keeps the format it inserted in
  UpdateAppendPoint();
}

void RichEditControl::ReplaceRange(std::size_t begin, std::size_t end, std::string_view bytes, const FormatRuns& formats,
                                   EditKind kind, ByteRange selectionAfter) {
  const ByteRange before = Selection();
  if (watchers_.empty()) {
    ReplaceQuietly(begin, end, bytes, formats);
    SetSelectionQuietly(selectionAfter);
    return;
  }
  // The removed bytes are kept until the watchers have been told.
  std::string removed;
  CopyBytes(begin, end, removed);
  const FormatRuns removedFormats = formats_.Slice(begin, end);
  ReplaceQuietly(begin, end, bytes, formats);
  SetSelectionQuietly(selectionAfter);
  Tell(kind, begin, RemovedBytes(removed, removedFormats, palette_), bytes.size(), before);
}

void RichEditControl::ReplaceQuietly(std::size_t begin, std::size_t end, std::string_view bytes,
                                     const FormatRuns& formats) {
  text_.Erase(begin, end);
  formats_.Erase(begin, end);
  paragraphs_.Erased(begin, end);
  const std::size_t oldLength = text_.Length();
  text_.Insert(begin, reinterpret_cast<const TextByte*>(bytes.data()), bytes.size());
  formats_.InsertRuns(begin, formats);
  paragraphs_.Inserted(begin, bytes, oldLength);
}

void RichEditControl::SwapText(Document& other) {
  std::swap(text_, other.text);
  std::swap(formats_, other.formats);
  std::swap(paragraphs_, other.paragraphs);
}

void RichEditControl::ExchangeText(Document& other, EditKind kind, ByteRange selectionAfter) {
  const ByteRange before = Selection();
  SwapText(other);
  SetSelectionQuietly(selectionAfter);
  Tell(kind, 0, RemovedDocument(other, palette_), text_.Length(), before);
}

void RichEditControl::EnsureRoomForInsertion(std::size_t insertedBytes) {
  // Bytes, their line breaks (four bytes each, at most one a byte, one in ten or fewer in text)
  // and format runs, then a block split or added on each side in each of the three buffers.
  const std::size_t room = insertedBytes + insertedBytes / 2 + 6 * kDefaultBlockBytes;
  // Stored through a volatile pointer, so that the compiler cannot leave the allocation out.
  void* volatile tried = std::malloc(room);
  if (!tried) throw std::bad_alloc();
  std::free(tried);
}

// ---------------------------------------------------------------------------------------------
// User edits and their history

void RichEditControl::EditSelection(std::string_view bytes, EditKind kind) {
  Settle();
  const std::size_t start = selectionStart_;
  const std::size_t end = selectionEnd_;
  const Format format = insertionFormat_;
  Record(MakeEdit(start, end, std::string(bytes), format, kind, false));
}

void RichEditControl::EditRange(std::size_t begin, std::size_t end, std::string_view bytes, EditKind kind) {
  EditRangeTaking(begin, end, std::string(bytes), kind);
}

void RichEditControl::EditRangeTaking(std::size_t begin, std::size_t end, std::string&& bytes, EditKind kind) {
  Settle();
  end = std::min(end, text_.Length());
  begin = std::min(begin, end);
  Record(MakeEdit(begin, end, std::move(bytes), FormatOfRange(begin, end), kind, false));
}

RichEditControl::Edit RichEditControl::MakeEdit(std::size_t start, std::size_t end, std::string inserted, Format format,
                                                EditKind kind, bool selectInserted) {
  const std::size_t room = textLimit_ - std::min(textLimit_, text_.Length() - (end - start));
  if (inserted.size() > room) inserted.resize(room);
  const std::size_t after = start + inserted.size();
  Edit edit{start, {}, {}, std::move(inserted), {}, kind, Selection(), {selectInserted ? start : after, after}, nullptr};
  const std::string_view bytes = edit.inserted;
  if (start == end && bytes.empty()) return edit;
  // Everything the edit and its record allocate comes first, while the text is as it was.
  edit.insertedFormats.Insert(0, bytes.size(), format);
  ReserveRecord(edit, end - start);
  const bool wholeText = start == 0 && end > 0 && end == text_.Length();
  if (wholeText) {
    edit.otherText = std::make_unique<Document>();
  } else {
    edit.removedFormats = formats_.Slice(start, end);
    CopyBytes(start, end, edit.removed);
  }
  EnsureRoomForInsertion(bytes.size());
  if (wholeText) {
    // The whole text goes: the record takes it as it stands, and the control starts afresh.
    SwapText(*edit.otherText);
    try {
      ReplaceQuietly(0, 0, bytes, edit.insertedFormats);
    } catch (...) {
      SwapText(*edit.otherText);  // the text as it was; what was half made goes with the record
      throw;
    }
    SetSelectionQuietly(edit.selectionAfter);
    Tell(kind, 0, RemovedDocument(*edit.otherText, palette_), bytes.size(), edit.selectionBefore);
  } else {
    ReplaceQuietly(start, end, bytes, edit.insertedFormats);
    SetSelectionQuietly(edit.selectionAfter);
    Tell(kind, start, RemovedBytes(edit.removed, edit.removedFormats, palette_), bytes.size(), edit.selectionBefore);
  }
  insertionFormat_ = format;  // the insertion point keeps the format it inserted in
  return edit;
}

void RichEditControl::MoveSelection(std::size_t position, bool copy) {
  Settle();
  const std::size_t start = selectionStart_;
  const std::size_t end = selectionEnd_;
  position = std::min(position, text_.Length());
  if (start == end || (position >= start && position <= end)) return;
  std::string bytes;
  CopyBytes(start, end, bytes);
  // A move deletes before it inserts: running out of memory must come before the deletion.
  EnsureRoomForInsertion(bytes.size());
  bool joined = false;
  if (!copy) {
    Record(MakeEdit(start, end, {}, FormatOfRange(start, end), EditKind::kDrop, false));
    if (position > end) position -= end - start;
    joined = true;
  }
  Edit insertion = MakeEdit(position, position, std::move(bytes), FormatOfRange(position, position), EditKind::kDrop, true);
  insertion.joinedToPrevious = joined;
  Record(std::move(insertion));
}

// Typing that goes on where the last typing ended joins it; a line break typed alone is a step of
// its own, and so is what is typed after it. A run of Backspace (the caret at the end of what each
// removes) or of Delete (at its start) joins where the last one stopped. A deleted selection, a
// paste, a drop and a program's change are steps of their own.
bool RichEditControl::JoinsLastStep(const Edit& edit) const {
  if (!lastStepOpen_ || undo_.empty() || edit.joinedToPrevious) return false;
  const Edit& last = undo_.back();
  // An edit that replaced the whole text keeps no removed bytes to join; typing after it may join it.
  if (last.kind != edit.kind || edit.otherText) return false;
  const auto caretAt = [](const Edit& e, std::size_t position) {
    return e.selectionBefore.start == position && e.selectionBefore.end == position;
  };
  switch (edit.kind) {
    case EditKind::kTyping:
      return edit.removed.empty() && edit.position == last.position + last.inserted.size() && !last.inserted.empty() &&
             !ParagraphIndex::IsLineBreak(last.inserted.back()) &&
             !(edit.inserted.size() == 1 && ParagraphIndex::IsLineBreak(edit.inserted.front()));
    case EditKind::kDeletion: {
      if (!edit.inserted.empty() || !last.inserted.empty() || last.otherText) return false;
      const bool backward = caretAt(edit, edit.position + edit.removed.size()) &&
                            caretAt(last, last.position + last.removed.size()) &&
                            edit.position + edit.removed.size() == last.position;
      const bool forward = caretAt(edit, edit.position) && caretAt(last, last.position) && edit.position == last.position;
      return backward || forward;
    }
    default: return false;
  }
}

// Undoing leaves the caret where the step began: where typing started, at the end of a run of
// Backspace, at the start of a run of Delete; a dropped text is selected where it was; a replaced
// selection leaves the caret after the restored text.
ByteRange RichEditControl::SelectionAfterUndo(const Edit& edit) {
  if (edit.kind == EditKind::kDrop || edit.selectionBefore.start == edit.selectionBefore.end) return edit.selectionBefore;
  const std::size_t end = edit.otherText ? edit.otherText->text.Length() : edit.position + edit.removed.size();
  return {end, end};
}

// Room for recording an edit once the text has changed, so that recording it allocates nothing
// that can fail then: a place for a step of its own, and the last step's bytes grown by the edit's.
void RichEditControl::ReserveRecord(const Edit& edit, std::size_t removed) {
  ReserveOneMore(undo_);
  if (undo_.empty()) return;
  Edit& last = undo_.back();
  if (edit.kind == EditKind::kTyping) last.inserted.reserve(last.inserted.size() + edit.inserted.size());
  if (edit.kind == EditKind::kDeletion) last.removed.reserve(last.removed.size() + removed);
}

void RichEditControl::Record(Edit edit) {
  if (edit.removed.empty() && edit.inserted.empty() && !edit.otherText) return;  // nothing changed
  redo_.clear();
  bool joined = false;
  if (JoinsLastStep(edit)) {
    try {
      JoinLastStep(edit);
      joined = true;
    } catch (const std::bad_alloc&) {
      // Out of memory joining the step: the edit, untouched, is undone on its own instead.
    }
  }
  if (!joined) undo_.push_back(std::move(edit));  // within the room ReserveRecord made
  lastStepOpen_ = true;
  plain_ = false;
  UpdateAppendPoint();
}

// The colour runs, which may allocate, are joined first; the bytes join within reserved room or
// are moved in, so that a failure leaves both the last step and the edit as they were.
void RichEditControl::JoinLastStep(Edit& edit) {
  Edit& last = undo_.back();
  if (edit.kind == EditKind::kTyping) {
    last.insertedFormats.InsertRuns(last.insertedFormats.Length(), edit.insertedFormats);
    last.inserted += edit.inserted;
  } else if (edit.position < last.position) {  // Backspace: what it took stands before the run's
    std::string removed = edit.removed + last.removed;
    FormatRuns removedFormats;
    removedFormats.InsertRuns(0, edit.removedFormats);
    removedFormats.InsertRuns(removedFormats.Length(), last.removedFormats);
    last.removed = std::move(removed);
    last.removedFormats = std::move(removedFormats);
    last.position = edit.position;
  } else {
    last.removedFormats.InsertRuns(last.removedFormats.Length(), edit.removedFormats);
    last.removed += edit.removed;
  }
  last.selectionAfter = edit.selectionAfter;
}

void RichEditControl::UndoEdit(Edit& edit) {
  const ByteRange selection = SelectionAfterUndo(edit);
  if (edit.otherText) return ExchangeText(*edit.otherText, EditKind::kUndo, selection);
  ReplaceRange(edit.position, edit.position + edit.inserted.size(), edit.removed, edit.removedFormats, EditKind::kUndo,
               selection);
}

void RichEditControl::RedoEdit(Edit& edit) {
  // A whole-text edit's other text is the text as the edit left it, typing joined to it included.
  if (edit.otherText) return ExchangeText(*edit.otherText, EditKind::kRedo, edit.selectionAfter);
  ReplaceRange(edit.position, edit.position + edit.removed.size(), edit.inserted, edit.insertedFormats, EditKind::kRedo,
               edit.selectionAfter);
}

bool RichEditControl::Undo() {
  Settle();
  if (undo_.empty()) return false;
  lastStepOpen_ = false;  // what comes after is a step of its own
  bool joined = true;
  while (joined && !undo_.empty()) {
    // What it allocates first, while the text and the history are as they were.
    ReserveOneMore(redo_);
    if (!undo_.back().otherText) EnsureRoomForInsertion(undo_.back().removed.size());
    Edit edit = std::move(undo_.back());
    undo_.pop_back();
    try {
      UndoEdit(edit);
    } catch (...) {
      undo_.push_back(std::move(edit));  // into the room it just left
      throw;
    }
    joined = edit.joinedToPrevious;
    redo_.push_back(std::move(edit));
  }
  UpdateAppendPoint();
  return true;
}

bool RichEditControl::Redo() {
  Settle();
  if (redo_.empty()) return false;
  lastStepOpen_ = false;
  do {
    ReserveOneMore(undo_);
    if (!redo_.back().otherText) EnsureRoomForInsertion(redo_.back().inserted.size());
    Edit edit = std::move(redo_.back());
    redo_.pop_back();
    try {
      RedoEdit(edit);
    } catch (...) {
      redo_.push_back(std::move(edit));
      throw;
    }
    undo_.push_back(std::move(edit));
  } while (!redo_.empty() && redo_.back().joinedToPrevious);
  UpdateAppendPoint();
  return true;
}

void RichEditControl::ForgetHistory() {
  undo_.clear();
  redo_.clear();
  lastStepOpen_ = false;
  UpdatePlain();
}

RichEditControl::Format RichEditControl::FindFormat(sys::ColorRef color) {
  const auto known = std::find(palette_.begin(), palette_.end(), color);
  const Format format = known != palette_.end() ? static_cast<Format>(known - palette_.begin()) : AddFormat(color);
  formatSlots_[FormatSlotOf(color)] = {color, format};
  return format;
}

RichEditControl::Format RichEditControl::AddFormat(sys::ColorRef color) {
  // Formats are only ever set by program code, from a handful of colours.
  if (palette_.size() > 255) throw std::length_error("rich-edit control: more than 256 distinct formats");
  palette_.push_back(color);
  return static_cast<Format>(palette_.size() - 1);
}

TextSnapshot RichEditControl::Snapshot(std::size_t begin, std::size_t end) const {
  Settle();
  end = std::min(end, text_.Length());
  if (begin >= end) return TextSnapshot();
  std::size_t from = 0;
  BlockBuffer<TextByte> bytes = text_.ShareBlocks(begin, end, from);
  return TextSnapshot(std::move(bytes), begin - from, formats_, begin, end - begin, palette_);
}

void RichEditControl::CopyBytes(std::size_t begin, std::size_t end, std::string& out) const {
  Settle();
  end = std::min(end, text_.Length());
  if (begin >= end) return;
  // Appended span by span: resizing first would write every byte twice, and a removed text may
  // be hundreds of megabytes.
  out.reserve(out.size() + (end - begin));
  text_.ForEachSpan(begin, end, [&out](const TextByte* first, std::size_t count) {
    out.append(reinterpret_cast<const char*>(first), count);
  });
}

std::string RichEditControl::Text() const {
  std::string text;
  CopyBytes(0, Length(), text);
  return text;
}

}  // namespace box
