// Where the text's paragraphs end: the positions of its line breaks (LF, and CR, which shows as
// a line break too), kept in step with edits, so that finding a paragraph costs a binary search
// and an edit costs the breaks it adds or removes, not those after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "OffsetPositions.h"

namespace box {

class ParagraphIndex {
 public:
  static bool IsLineBreak(char byte) { return byte == '\n' || byte == '\r'; }

  // Bytes were inserted at position into a text that had oldLength bytes.
  void Inserted(std::size_t position, std::string_view bytes, std::size_t oldLength);
  // One byte appended at position == the old length: the loader's case, inline.
  void Appended(std::size_t position, char byte) {
    // One compare passes every byte above CR, as nearly all are.
    if (static_cast<unsigned char>(byte) <= '\r' && IsLineBreak(byte)) [[unlikely]] AppendedBreak(position);
  }
  // A line break appended at position == the old length.
  void AppendedBreak(std::size_t position) { breaks_.Append({static_cast<std::uint32_t>(position)}); }
  // The bytes in [begin, end) were removed.
  void Erased(std::size_t begin, std::size_t end);

  std::size_t ParagraphCount() const { return breaks_.Size() + 1; }
  // The paragraph holding position: it runs from Start to End, where its line break (if any)
  // stands. A line break belongs to the paragraph it ends.
  std::size_t ParagraphAt(std::size_t position) const { return breaks_.FirstFrom(position); }
  std::size_t ParagraphStart(std::size_t index) const { return index == 0 ? 0 : breaks_.StartAt(index - 1) + std::size_t{1}; }
  // The end of paragraph index, in a text of textLength bytes.
  std::size_t ParagraphEnd(std::size_t index, std::size_t textLength) const {
    return index < breaks_.Size() ? breaks_.StartAt(index) : textLength;
  }

 private:
  struct Break {
    std::uint32_t start;  // the line break's position
    struct Stored {
      std::uint16_t offset;  // from its chunk's first break: two bytes a break
    };
    static Stored Store(const Break&, std::uint16_t offset) { return {offset}; }
    static Break Load(const Stored& stored, std::uint32_t base) { return {base + stored.offset}; }
  };
  OffsetPositions<Break> breaks_;  // ascending
};

}  // namespace box
