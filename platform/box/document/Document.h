// The text as a control stores it: its bytes in blocks, their formats as runs and an index of its
// line breaks, kept in step by every change but loading's appends, which settle their lengths
// later (see SettleTo).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "BlockBuffer.h"
#include "ColorPalette.h"
#include "FormatRuns.h"
#include "ParagraphIndex.h"
#include "TextSnapshot.h"

namespace box {

class Document {
 public:
  using Format = FormatRuns::Format;

  std::size_t Length() const { return bytes_.Length(); }
  const BlockBuffer<TextByte>& Bytes() const { return bytes_; }
  const FormatRuns& Formats() const { return formats_; }
  const ParagraphIndex& Paragraphs() const { return paragraphs_; }

  // Loading's appends, at index at (the length the text will have settled to before it), in the
  // last block's room, whose TailBase() is base: the byte, and its line break if it is one. The
  // bytes' and the formats' lengths catch up in SettleTo.
  [[gnu::always_inline]] void WriteInPlace(std::uintptr_t base, std::size_t at, char byte, bool lineBreak) {
    *reinterpret_cast<TextByte*>(base + at) = static_cast<TextByte>(byte);
    if (lineBreak) paragraphs_.AppendedBreak(at);
  }
  // The same for a byte that starts a run of format.
  void StartRunInPlace(std::uintptr_t base, std::size_t at, char byte, Format format) {
    *reinterpret_cast<TextByte*>(base + at) = static_cast<TextByte>(byte);  // first: base is not kept
    formats_.AppendRun(at, format);
    paragraphs_.Appended(at, byte);
  }
  // The bytes written in place up to length count, in the last run's format.
  void SettleTo(std::size_t length) {
    bytes_.ExtendTo(length);
    formats_.LengthenLastTo(length);
  }
  // Appends byte in format, settled, wherever the last block's room stands.
  void Append(char byte, Format format);

  // Inserts bytes at position (at most Length()) in the given formats (as long as the bytes).
  void Insert(std::size_t position, std::string_view bytes, const FormatRuns& formats);
  // The same, taking the bytes' blocks over rather than copying them; bytes is left empty.
  void Insert(std::size_t position, BlockBuffer<TextByte>&& bytes, const FormatRuns& formats);
  // Removes [begin, end) (within the text), and returns its bytes: blocks wholly inside go over to
  // what is returned without a copy.
  BlockBuffer<TextByte> Take(std::size_t begin, std::size_t end);
  void Erase(std::size_t begin, std::size_t end);
  // Gives [begin, end) the format.
  void SetFormat(std::size_t begin, std::size_t end, Format format) { formats_.Set(begin, end, format); }
  void Swap(Document& other) noexcept;

  // The format an insertion point at begin, or a selection of [begin, end), gives what is
  // inserted there: the first selected character's; else that of the character before it; at the
  // very start, that of the first character; in an empty text, format 0.
  Format FormatOfRange(std::size_t begin, std::size_t end) const;
  // The bytes of [begin, end) (clamped), appended to out.
  void CopyBytes(std::size_t begin, std::size_t end, std::string& out) const;
  // [begin, end) (clamped) as it stands now, sharing the text's blocks and runs.
  TextSnapshot Snapshot(std::size_t begin, std::size_t end, const ColorPalette& palette) const;

  // Throws std::bad_alloc unless what inserting copied bytes, and indexing those and held ones
  // (already in blocks), allocates can be had now: the copied bytes in blocks, the line breaks and
  // format runs of both, a block split or added on each side in each of the three stores. The room
  // is tried, then given back, so it is a likelihood that holds while nothing else allocates, not
  // a promise.
  static void EnsureRoomForInsertion(std::size_t copied, std::size_t held = 0);

 private:
  BlockBuffer<TextByte> bytes_;
  FormatRuns formats_;  // over bytes_' positions
  ParagraphIndex paragraphs_;
};

}  // namespace box
