// Our rich-edit control, the box's one document for the life of its window: the three messages
// and the reads of its text, over its parts: the text as stored (Document), its colours
// (ColorPalette), the selection (TextSelection), the watchers told each change (WatcherList), the
// changes of the text with the user's history (TextEdits) and loading's short way (AppendPoint).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "AppendPoint.h"
#include "BlockBuffer.h"
#include "ColorPalette.h"
#include "ColorRef.h"
#include "Document.h"
#include "EditHistory.h"
#include "FormatRuns.h"
#include "ParagraphIndex.h"
#include "RichEditChange.h"
#include "RichEditMessages.h"
#include "TextSelection.h"
#include "TextSnapshot.h"
#include "TextEdits.h"
#include "WatcherList.h"

namespace box {

class RichEditControl final : public RichEditMessages {
 public:
  // The text limit the control has when its owner sets none: 256 MiB of bytes.
  static constexpr std::size_t kDefaultTextLimit = std::size_t{256} << 20;
  // The most any owner may set: positions must fit 32 bits, decoded ones included.
  static constexpr std::size_t kLargestTextLimit = std::size_t{1} << 31;

  // textLimit is capped at kLargestTextLimit.
  explicit RichEditControl(sys::ColorRef defaultColor, std::size_t textLimit = kDefaultTextLimit);

  // A watcher is told every change, in the order watchers were added, until it is removed.
  void AddWatcher(RichEditWatcher& watcher);
  void RemoveWatcher(RichEditWatcher& watcher);

  // The messages. An insertion point at the end of the text, and one character into it there,
  // are what loading does byte after byte: those cases are handled here, inline, where a caller
  // that knows this class gets them without a call, each in a compare or two against what the
  // last message left; everything else goes to the general code.
  void SetSelection(std::int32_t start, std::int32_t end) override {
    // At the settled append point, every empty selection at or past the end (a negative position
    // means the end) selects that end again and changes nothing. Zero-extended, a position never
    // reaches kNoPoint.
    if (start == end && static_cast<std::uint32_t>(start) >= append_.End()) [[likely]] return;
    SetRange(start, end);
  }
  void SetSelectionColor(sys::ColorRef color) override {
    if (SelectionStart() < SelectionEnd()) [[unlikely]] return FormatSelection(color);
    const Format format = palette_.FormatOf(color);
    selection_.SetInsertionFormat(format);
    // At the settled append point the same colour again changes nothing; another one starts a run
    // with the next byte.
    if (append_.End() != AppendPoint::kNone && !document_.Formats().EndsIn(format)) [[unlikely]] return AwaitRun();
    if (append_.RunPending()) [[unlikely]] ColorChangedBeforeRun();
  }
  void ReplaceSelection(const char* text) override {
    // Where the text is a caller's one-character string made on the spot, its bytes are known
    // here, and none of these ways takes its address: it may stay in registers.
    const char first = text[0];
    // One compare passes nearly every byte: neither the end of the text nor a line break.
    if (static_cast<unsigned char>(first) > '\r' && text[1] == '\0' && append_.HasRoom()) [[likely]] {
      return append_.Append(document_, first, false);
    }
    if (first == '\0') [[unlikely]] return ReplaceWithNothing();
    if (text[1] == '\0') [[likely]] {
      // One compare tells the append point from the rest, a full control and a full block included.
      if (append_.HasRoom()) [[likely]] return append_.Append(document_, first, ParagraphIndex::IsLineBreak(first));
      return ReplaceWithOne(first);
    }
    Replace(text);
  }

  // A user's edit: replaces [begin, end) (clamped to the text) with bytes, as much as fits under
  // the text limit, in the format an insertion point at begin (or a selection of [begin, end)) has,
  // and leaves the insertion point after them. It joins the last step of the undo history when
  // it goes on with it (typing where the last typing ended, a run of deletions that goes on where
  // the last one stopped), else is a step of its own.
  // Edits, Undo and Redo either complete or, when memory runs out, throw std::bad_alloc having
  // changed nothing.
  void EditRange(std::size_t begin, std::size_t end, std::string_view bytes, EditKind kind);
  // The same with bytes in blocks, which the text takes over instead of copying them: bytes is
  // left empty. What does not fit under the text limit is cut off.
  void EditRangeTaking(std::size_t begin, std::size_t end, BlockBuffer<TextByte>&& bytes, EditKind kind);
  // The same over the selection, in the insertion point's format.
  void EditSelection(std::string_view bytes, EditKind kind = EditKind::kPaste);
  // Moves (or copies) the selection's bytes to position, as one step of the history, in the
  // format of the byte before where they land; they end selected. Nothing happens when position
  // is within the selection or the selection is empty.
  void MoveSelection(std::size_t position, bool copy);
  bool CanUndo() const { return edits_.History().CanUndo(); }
  bool CanRedo() const { return edits_.History().CanRedo(); }
  // Takes back the last step (or brings back the last one taken back): bytes and colours as they
  // were. Undo leaves the caret where the step began (a dropped text selected again), Redo where
  // the step left it. False when there is nothing to do.
  bool Undo();
  bool Redo();

  std::size_t Length() const { return append_.End() != AppendPoint::kNone ? append_.End() : document_.Length(); }
  std::size_t TextLimit() const { return textLimit_; }
  bool Full() const {
    if (append_.HasRoom()) [[likely]] return false;  // the room ends at the limit or before
    return Length() >= textLimit_;
  }
  std::size_t SelectionStart() const { return append_.End() != AppendPoint::kNone ? append_.End() : selection_.Start(); }
  std::size_t SelectionEnd() const { return append_.End() != AppendPoint::kNone ? append_.End() : selection_.End(); }
  sys::ColorRef DefaultColor() const { return palette_.ColorOf(0); }
  sys::ColorRef InsertionColor() const { return palette_.ColorOf(selection_.InsertionFormat()); }
  const ParagraphIndex& Paragraphs() const { return document_.Paragraphs(); }

  // The byte at index and its colour; index must be below Length().
  char ByteAt(std::size_t index) const {
    Settle();
    return static_cast<char>(document_.Bytes().At(index));
  }
  sys::ColorRef ColorAt(std::size_t index) const {
    Settle();
    return palette_.ColorOf(document_.Formats().At(index));
  }
  // The bytes of [begin, end), clamped to the text, appended to out.
  void CopyBytes(std::size_t begin, std::size_t end, std::string& out) const {
    Settle();
    document_.CopyBytes(begin, end, out);
  }
  std::string Text() const;
  // Calls onRun(from, to, color) for each stretch of one colour within [begin, end).
  template <class OnRun>
  void ForEachColorRun(std::size_t begin, std::size_t end, OnRun&& onRun) const {
    Settle();
    document_.Formats().ForEach(begin, end, [&](std::size_t from, std::size_t to, FormatRuns::Format format) {
      onRun(from, to, palette_.ColorOf(format));
    });
  }
  std::size_t ColorRunCount() const { return document_.Formats().RunCount(); }
  // [begin, end) (clamped to the text) with its colours as they stand now, for as long as the
  // snapshot lives, whatever becomes of the control: it shares the control's memory rather than
  // copying it.
  TextSnapshot Snapshot(std::size_t begin, std::size_t end) const {
    Settle();
    return document_.Snapshot(begin, end, palette_);
  }

 private:
  using Format = FormatRuns::Format;  // into palette_

  // The append point's byte where it starts a run, or the last block is full: out of line.
  void AppendAtEnd(char byte);
  // Brings the text's, the formats' and the selection's lengths up to the bytes appended in place;
  // every message but the inline ones, and every read of them, comes after it.
  void Settle() const {
    if (append_.End() != AppendPoint::kNone) [[unlikely]] SettleAppends();
  }
  void SettleAppends() const {
    document_.SettleTo(append_.End());
    selection_.CollapseTo(append_.End());
  }
  void AwaitRun() {
    SettleAppends();
    append_.AwaitRun();
  }
  // With a run pending, the insertion point's format changed again.
  void ColorChangedBeforeRun();
  // Sets the append point from the settled state; every general path ends with it.
  void UpdateAppendPoint();

  void SetRange(std::int32_t start, std::int32_t end);
  void Replace(const char* text);
  // Replacing the selection with an empty text. At the append point that changes nothing: a byte
  // that inserts nothing costs the loader no more than one that does.
  void ReplaceWithNothing() {
    if (append_.Here()) [[likely]] return;
    Replace("");
  }
  // Replacing the selection with the one byte where it does not lengthen the last run within the
  // last block's room at the append point: a marker's byte starts its run here, the rest goes on
  // to ReplaceOneElsewhere. Out of line, and short, so that it saves few registers.
  [[gnu::noinline]] void ReplaceWithOne(char byte) {
    // With a run pending, the text is settled.
    if (append_.RunPending() && document_.Length() < append_.RunRoom()) [[likely]] {
      return append_.StartRun(document_, document_.Length(), byte, selection_.InsertionFormat());
    }
    ReplaceOneElsewhere(byte);
  }
  [[gnu::noinline]] void ReplaceOneElsewhere(char byte);

  void FormatSelection(sys::ColorRef color);
  // The selection becomes [start, end), watchers told.
  void SelectAndTell(std::size_t start, std::size_t end);
  // [begin, end) within the text, begin at most end.
  ByteRange Clamped(std::size_t begin, std::size_t end) const;
  // After a change of the text: whether the control is plain, and the append point, anew.
  void Edited();
  void UpdatePlain() { plain_ = watchers_.Empty() && edits_.History().Empty(); }

  // Mutable for Settle only: at the settled append point their lengths lag the text's.
  mutable Document document_;
  mutable TextSelection selection_;
  ColorPalette palette_;
  std::size_t textLimit_;
  WatcherList watchers_;
  TextEdits edits_;
  // Nobody watches the control and it has no history: an insertion needs telling and
  // recording nowhere, which lets loading take the short way.
  bool plain_ = true;
  AppendPoint append_;
};

}  // namespace box
