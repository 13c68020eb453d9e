// Our rich-edit control, the box's one document for the life of its window: the text's bytes,
// their colours as runs, an index of line breaks, the selection, the three messages, the user's
// edits with their undo history, and a text limit.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BlockBuffer.h"
#include "ColorRef.h"
#include "FormatRuns.h"
#include "ParagraphIndex.h"
#include "RichEditChange.h"
#include "RichEditMessages.h"
#include "TextSnapshot.h"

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
    if (start == end && static_cast<std::uint32_t>(start) >= appendEnd_) [[likely]] return;
    SetRange(start, end);
  }
  void SetSelectionColor(sys::ColorRef color) override {
    if (SelectionStart() < SelectionEnd()) [[unlikely]] return FormatSelection(color);
    const Format format = FormatOf(color);
    insertionFormat_ = format;
    // At the settled append point the same colour again changes nothing; another one starts a run
    // with the next byte.
    if (appendEnd_ != kNoPoint && !formats_.EndsIn(format)) [[unlikely]] return AwaitRun();
    if (runPending_) [[unlikely]] ColorChangedBeforeRun();
  }
  void ReplaceSelection(const char* text) override {
    // Where the text is a caller's one-character string made on the spot, its bytes are known
    // here, and none of these ways takes its address: it may stay in registers.
    const char first = text[0];
    // One compare passes nearly every byte: neither the end of the text nor a line break.
    if (static_cast<unsigned char>(first) > '\r' && text[1] == '\0' && appendEnd_ < appendRoom_) [[likely]] {
      return AppendOne(first, false);
    }
    if (first == '\0') [[unlikely]] return ReplaceWithNothing();
    if (text[1] == '\0') [[likely]] {
      // One compare tells the append point from the rest, a full control and a full block included.
      if (appendEnd_ < appendRoom_) [[likely]] return AppendOne(first, ParagraphIndex::IsLineBreak(first));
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
  // The same, the history keeping bytes' own storage for the inserted text instead of a copy.
  void EditRangeTaking(std::size_t begin, std::size_t end, std::string&& bytes, EditKind kind);
  // The same over the selection, in the insertion point's format.
  void EditSelection(std::string_view bytes, EditKind kind = EditKind::kPaste);
  // Moves (or copies) the selection's bytes to position, as one step of the history, in the
  // format of the byte before where they land; they end selected. Nothing happens when position
  // is within the selection or the selection is empty.
  void MoveSelection(std::size_t position, bool copy);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // Takes back the last step (or brings back the last one taken back): bytes and colours as they
  // were. Undo leaves the caret where the step began (a dropped text selected again), Redo where
  // the step left it. False when there is nothing to do.
  bool Undo();
  bool Redo();

  // Throws std::bad_alloc unless what inserting insertedBytes bytes allocates (the bytes in
  // blocks, their formats and line breaks, a block split on each side) can be had now. An edit
  // calls it before it changes anything, so that memory runs out before the text changes rather
  // than half-way through; the room is tried, then given back, so it is a likelihood that holds
  // while nothing else allocates, not a promise.
  static void EnsureRoomForInsertion(std::size_t insertedBytes);

  std::size_t Length() const { return appendEnd_ != kNoPoint ? appendEnd_ : text_.Length(); }
  std::size_t TextLimit() const { return textLimit_; }
  bool Full() const {
    if (appendEnd_ < appendRoom_) [[likely]] return false;  // the room ends at the limit or before
    return Length() >= textLimit_;
  }
  std::size_t SelectionStart() const { return appendEnd_ != kNoPoint ? appendEnd_ : selectionStart_; }
  std::size_t SelectionEnd() const { return appendEnd_ != kNoPoint ? appendEnd_ : selectionEnd_; }
  sys::ColorRef DefaultColor() const { return palette_[0]; }
  sys::ColorRef InsertionColor() const { return palette_[insertionFormat_]; }
  const ParagraphIndex& Paragraphs() const { return paragraphs_; }

  // The byte at index and its colour; index must be below Length().
  char ByteAt(std::size_t index) const {
    Settle();
    return static_cast<char>(text_.At(index));
  }
  sys::ColorRef ColorAt(std::size_t index) const {
    Settle();
    return palette_[formats_.At(index)];
  }
  // The bytes of [begin, end), clamped to the text, appended to out.
  void CopyBytes(std::size_t begin, std::size_t end, std::string& out) const;
  std::string Text() const;
  // Calls onRun(from, to, color) for each stretch of one colour within [begin, end).
  template <class OnRun>
  void ForEachColorRun(std::size_t begin, std::size_t end, OnRun&& onRun) const {
    Settle();
    formats_.ForEach(begin, end, [&](std::size_t from, std::size_t to, FormatRuns::Format format) {
      onRun(from, to, palette_[format]);
    });
  }
  std::size_t ColorRunCount() const { return formats_.RunCount(); }
  // [begin, end) (clamped to the text) with its colours as they stand now, for as long as the
  // snapshot lives, whatever becomes of the control: it shares the control's memory rather than
  // copying it.
  TextSnapshot Snapshot(std::size_t begin, std::size_t end) const;

 private:
  using Format = FormatRuns::Format;  // into palette_

  // A whole text as the control keeps it: its bytes, their formats and its line breaks.
  struct Document {
    BlockBuffer<TextByte> text;
    FormatRuns formats;
    ParagraphIndex paragraphs;
  };

  // One edit as the undo history keeps it: what stood at position before, and after, and the
  // selection either side. An edit that removed the whole text keeps that text in otherText, as
  // it stood, instead of a copy in removed: undoing and redoing the edit exchange it with the
  // control's, so that both cost the same however long the text. An edit joined to the one
  // before it in the history is undone and redone with it, as one step.
  struct Edit {
    std::size_t position;
    std::string removed;
    FormatRuns removedFormats;
    std::string inserted;
    FormatRuns insertedFormats;
    EditKind kind;
    ByteRange selectionBefore;
    ByteRange selectionAfter;
    std::unique_ptr<Document> otherText;
    bool joinedToPrevious = false;
  };
  class RemovedBytes;
  class RemovedDocument;

  static constexpr std::size_t kNoPoint = ~std::size_t{0};

  // The settled append point's one byte, in the last run's format, written in place in the last
  // block's room: the byte, its line break if it is one, and the count. The text's, the formats'
  // and the selection's lengths catch up in Settle.
  [[gnu::always_inline]] void AppendOne(char byte, bool lineBreak) {
    const std::size_t at = appendEnd_;
    *reinterpret_cast<TextByte*>(appendBase_ + at) = static_cast<TextByte>(byte);
    if (lineBreak) paragraphs_.AppendedBreak(at);
    appendEnd_ = at + 1;
  }
  // The append point's one byte where it starts a run, or the last block is full: out of line.
  void AppendAtEnd(char byte);
  bool AtAppendPoint() const { return appendEnd_ != kNoPoint || runPending_; }
  // Brings the text's, the formats' and the selection's lengths up to the bytes appended in place;
  // every message but the inline ones, and every read of them, comes after it.
  void Settle() const {
    if (appendEnd_ != kNoPoint) [[unlikely]] SettleAppends();
  }
  void SettleAppends() const {
    text_.ExtendTo(appendEnd_);
    formats_.LengthenLastTo(appendEnd_);
    selectionStart_ = selectionEnd_ = appendEnd_;
  }
  // At the settled append point, the insertion point took a format that starts a run; the last
  // block's room stays.
  void AwaitRun() {
    SettleAppends();
    appendEnd_ = kNoPoint;
    runPending_ = true;
  }
  // With a run pending at the end, where the settled text's last block has room below the text
  // limit (appendRoom_, with appendBase_, stands for that block): the byte starts the run, and the
  // append point is settled again.
  void StartRunAtEnd(std::size_t at, char byte) {
    formats_.AppendRun(at, insertionFormat_);
    *reinterpret_cast<TextByte*>(appendBase_ + at) = static_cast<TextByte>(byte);
    paragraphs_.Appended(at, byte);
    appendEnd_ = at + 1;
    runPending_ = false;
  }
  // With a run pending, the insertion point's format changed again.
  void ColorChangedBeforeRun();
  // Sets appendEnd_, appendRoom_, appendBase_ and runPending_ from the settled state; every
  // general path ends with it.
  void UpdateAppendPoint();

  void SetRange(std::int32_t start, std::int32_t end);
  void Replace(const char* text);
  // Replacing the selection with an empty text. At the append point that changes nothing: a byte
  // that inserts nothing costs the loader no more than one that does.
  void ReplaceWithNothing() {
    if (AtAppendPoint()) [[likely]] return;
    Replace("");
  }
  // Replacing the selection with the one byte where it does not lengthen the last run within the
  // last block's room at the append point: a marker's byte starts its run here, the rest goes on
  // to ReplaceOneElsewhere. Out of line, and short, so that it saves few registers.
  [[gnu::noinline]] void ReplaceWithOne(char byte) {
    // With a run pending, the text is settled and appendRoom_ its room.
    if (runPending_ && text_.Length() < appendRoom_) [[likely]] return StartRunAtEnd(text_.Length(), byte);
    ReplaceOneElsewhere(byte);
  }
  [[gnu::noinline]] void ReplaceOneElsewhere(char byte);
  // Replaces [begin, end) with bytes in the given formats and tells the watchers.
  void ReplaceRange(std::size_t begin, std::size_t end, std::string_view bytes, const FormatRuns& formats, EditKind kind,
                    ByteRange selectionAfter);
  void ReplaceQuietly(std::size_t begin, std::size_t end, std::string_view bytes, const FormatRuns& formats);
  // Exchanges the whole text with other's, moving no byte; ExchangeText also tells the watchers.
  void SwapText(Document& other);
  void ExchangeText(Document& other, EditKind kind, ByteRange selectionAfter);
  // Makes an edit, records it for Undo, and tells it.
  // selectInserted leaves the inserted bytes selected rather than the insertion point after them.
  Edit MakeEdit(std::size_t begin, std::size_t end, std::string bytes, Format format, EditKind kind, bool selectInserted);
  void ReserveRecord(const Edit& edit, std::size_t removed);
  void Record(Edit edit);
  void JoinLastStep(Edit& edit);
  // Room for one more element, growing by half as a vector does by itself, not by one.
  template <class Element>
  static void ReserveOneMore(std::vector<Element>& elements) {
    if (elements.size() == elements.capacity()) elements.reserve(elements.size() + elements.size() / 2 + 8);
  }
  bool JoinsLastStep(const Edit& edit) const;
  static ByteRange SelectionAfterUndo(const Edit& edit);
  void UndoEdit(Edit& edit);
  void RedoEdit(Edit& edit);
  void Tell(EditKind kind, std::size_t position, const RemovedText& removed, std::size_t inserted, ByteRange before);
  ByteRange Selection() const { return {selectionStart_, selectionEnd_}; }
  // The selection becomes range (no watcher told) and the insertion point takes the format there.
  void SetSelectionQuietly(ByteRange range);
  void SelectAndTell(std::size_t start, std::size_t end);
  Format FormatOfRange(std::size_t begin, std::size_t end) const;
  // Program code changed the text under the history: its positions no longer hold.
  void ForgetHistory();
  void UpdatePlain() { plain_ = watchers_.empty() && undo_.empty() && redo_.empty(); }
  void FormatSelection(sys::ColorRef color);
  // The format of color, made on first need. A small table by the colour's hash answers most
  // colours in a compare; a colour the caller names as a constant finds its slot at no cost.
  Format FormatOf(sys::ColorRef color) {
    const FormatSlot slot = formatSlots_[FormatSlotOf(color)];
    if (slot.color == color) [[likely]] return slot.format;
    return FindFormat(color);
  }
  static std::size_t FormatSlotOf(sys::ColorRef color) { return static_cast<std::uint32_t>(color * 0x9E3779B1u) >> 28; }
  // Looks color up in the palette, adding it when new, and remembers it in its slot.
  Format FindFormat(sys::ColorRef color);
  Format AddFormat(sys::ColorRef color);

  // An insertion point takes the format of the character before it; at the very start, that of
  // the first character; in an empty control, the default. A selection takes its first
  // character's.
  Format FormatBeforeInsertionPoint() const { return FormatOfRange(selectionStart_, selectionEnd_); }

  // Mutable for Settle only: at the settled append point their lengths may lag the text's.
  mutable BlockBuffer<TextByte> text_;
  mutable FormatRuns formats_;              // over text_'s positions
  ParagraphIndex paragraphs_;
  std::vector<sys::ColorRef> palette_;           // the distinct formats; [0] is the default
  struct FormatSlot {
    sys::ColorRef color;
    Format format;
  };
  // Each slot a colour and its format, the default's until another colour takes it.
  std::array<FormatSlot, 16> formatSlots_;
  std::size_t textLimit_;
  mutable std::size_t selectionStart_ = 0;
  mutable std::size_t selectionEnd_ = 0;
  Format insertionFormat_{0};
  std::vector<Edit> undo_;
  std::vector<Edit> redo_;
  std::vector<RichEditWatcher*> watchers_;
  // The last step of the history may still grow: no Undo, Redo or program change came since.
  bool lastStepOpen_ = false;
  // Nobody watches the control and it has no history: an insertion needs telling and
  // recording nowhere, which lets loading take the short way.
  bool plain_ = true;
  // The append point: the control is plain and its selection empty at the end of the text. Where,
  // moreover, the insertion point has the format the byte before it gives it (selecting the end
  // again changes nothing), it is settled, and appendEnd_ is the text's length; else kNoPoint.
  // Bytes appended there in place count only in appendEnd_ (see Settle). appendRoom_ is where
  // the last block's room or the text limit ends, whichever comes first, at the append point,
  // else 0: with appendEnd_ set, appendEnd_ < appendRoom_ tells that the format continues the last
  // run and that there is room. Where the insertion point's format starts a run (after a marker,
  // or in an empty control) runPending_ is set, and appendEnd_ is kNoPoint but in an empty
  // control. appendBase_ is the last block's TailBase().
  std::size_t appendEnd_ = 0;
  std::size_t appendRoom_ = 0;
  std::uintptr_t appendBase_ = 0;
  bool runPending_ = true;
};

}  // namespace box
