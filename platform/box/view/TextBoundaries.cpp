// Character and word boundaries in the box's text.
#include "TextBoundaries.h"

#include <algorithm>

namespace box {

// Characters cannot be decoded backwards, so this decodes forward from the start of the display
// line holding position, a known character start, and keeps the last start before position.
std::size_t TextBoundaries::PreviousCharacter(std::size_t position) {
  if (position == 0) return 0;
  position = std::min(position, control_.Length());
  const ParagraphIndex& paragraphs = control_.Paragraphs();
  // At a paragraph's start, the byte before is the line break, which takes one byte.
  if (position == paragraphs.ParagraphStart(paragraphs.ParagraphAt(position))) return position - 1;  // the line break
  // This stays position - 1 when nothing is decoded before position.
  std::size_t previous = position - 1;
  ForEachCharacter(control_, codePage_, layout_.LineAt(position, true).start, position, [&](const Character& character) {
    previous = character.position;
    return true;
  });
  return previous;
}

// Decodes the single character at position, reading at most 4 bytes and never past the paragraph's
// end, so a line break is never taken into it.
std::size_t TextBoundaries::NextCharacter(std::size_t position) {
  const std::size_t length = control_.Length();
  if (position >= length) return length;
  if (ParagraphIndex::IsLineBreak(control_.ByteAt(position))) return position + 1;
  // This stays position + 1 when nothing decodes.
  std::size_t next = position + 1;
  const ParagraphIndex& paragraphs = control_.Paragraphs();
  const std::size_t end = paragraphs.ParagraphEnd(paragraphs.ParagraphAt(position), length);
  ForEachCharacter(control_, codePage_, position, std::min(end, position + 4), [&](const Character& character) {
    next = character.position + character.byteCount;
    return false;
  });
  return next;
}

namespace {
// Words run as lines wrap, except that the wide punctuation of Chinese and Japanese (。？，、「」
// and their kin) ends a run of ideographs, as Unicode's word boundaries put it, instead of
// belonging to it: a word's class.
CharacterClass WordClassOf(char32_t c) {
  // These ranges are tested before ClassOf, which would put many of them with the ideographs, so a
  // run of ideographs stops at them.
  const bool widePunctuation = (c >= 0x3001 && c <= 0x3003) || (c >= 0x3008 && c <= 0x3011) ||
                               (c >= 0x3014 && c <= 0x301F) || (c >= 0xFE10 && c <= 0xFE19) ||
                               (c >= 0xFE30 && c <= 0xFE6B) || (c >= 0xFF01 && c <= 0xFF0F) ||
                               (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) ||
                               (c >= 0xFF5B && c <= 0xFF65);
  return widePunctuation ? CharacterClass::kPunctuation : ClassOf(c);
}

// Gives kLineBreak when no character decodes at position, as at the end of the text.
CharacterClass ClassAt(const RichEditControl& control, const sys::CodePage& codePage, std::size_t position) {
  CharacterClass kind = CharacterClass::kLineBreak;
  ForEachCharacter(control, codePage, position, position + 4, [&](const Character& character) {
    kind = WordClassOf(character.code);
    return false;
  });
  return kind;
}
}  // namespace

// The end is found by decoding forward to the first character of another class; the start is found
// by decoding each display line from its start, moving to earlier lines while the run reaches a
// line's start.
std::pair<std::size_t, std::size_t> TextBoundaries::WordAround(std::size_t position) {
  const ParagraphIndex& paragraphs = control_.Paragraphs();
  const std::size_t length = control_.Length();
  position = std::min(position, length);
  const std::size_t paragraph = paragraphs.ParagraphAt(position);
  const std::size_t start = paragraphs.ParagraphStart(paragraph);
  const std::size_t end = paragraphs.ParagraphEnd(paragraph, length);
  // An empty paragraph gives an empty range at position.
  if (start == end) return {position, position};
  // In "ab\n" at position 2, the character there is the line break; stepping back to 1 gives the
  // word [0, 2).
  if (position == end) position = PreviousCharacter(position);  // past the last word: that word
  const CharacterClass kind = ClassAt(control_, codePage_, position);
  // This stays the paragraph's end when the class holds that far.
  std::size_t wordEnd = end;
  ForEachCharacter(control_, codePage_, position, end, [&](const Character& character) {
    if (WordClassOf(character.code) == kind) return true;
    wordEnd = character.position;
    return false;
  });
  // Backwards, line by line, as far as the class holds.
  std::size_t wordStart = position;
  LayoutCache::Line line = layout_.LineAt(position, false);
  std::size_t upTo = position;
  while (true) {
    std::size_t runStart = upTo;
    // runStart is the start of the run of this class that ends at upTo; a character of another
    // class resets it to upTo. On the line "x ab" with upTo 4 and a word class, 'x' sets it to 0,
    // the space resets it to 4, 'a' sets it to 2, and 'b' keeps it.
    ForEachCharacter(control_, codePage_, line.start, upTo, [&](const Character& character) {
      if (WordClassOf(character.code) != kind) runStart = upTo;
      else if (runStart == upTo) runStart = character.position;
      return true;
    });
    // A previous line that ends in another class leaves wordStart at the later line's start. At
    // position's own line start, the loop goes on, since the word may start on the line before.
    if (runStart == upTo && upTo != line.start) break;  // at a line's start, the line before may go on
    wordStart = runStart;
    // The search stops when the run began inside the line or the line opens its paragraph.
    if (runStart != line.start || line.indexInParagraph == 0) break;
    line = *layout_.PreviousLine(line);
    upTo = line.end;
  }
  return {wordStart, wordEnd};
}

// WordAround at a space gives the whole run of spaces, since spaces form one class.
std::pair<std::size_t, std::size_t> TextBoundaries::WordAndSpacesAfter(std::size_t position) {
  std::pair<std::size_t, std::size_t> word = WordAround(position);
  // At the paragraph's end the class is kLineBreak, so no spaces from the next paragraph are
  // added.
  if (word.second < control_.Length() && ClassAt(control_, codePage_, word.second) == CharacterClass::kSpace) {
    word.second = WordAround(word.second).second;
  }
  return word;
}

// In "ab  cd", from 0 the word ends at 2 and the spaces after it end at 4.
std::size_t TextBoundaries::WordRight(std::size_t position) {
  const std::size_t length = control_.Length();
  if (position >= length) return length;
  // On a line break, the motion crosses only that byte into the next paragraph.
  if (ParagraphIndex::IsLineBreak(control_.ByteAt(position))) return position + 1;
  std::size_t next = WordAround(position).second;
  if (next < length && ClassAt(control_, codePage_, next) == CharacterClass::kSpace) next = WordAround(next).second;
  return next;
}

std::size_t TextBoundaries::WordLeft(std::size_t position) {
  if (position == 0) return 0;
  std::size_t previous = PreviousCharacter(position);
  // Stepping back over a line break stops just before it.
  if (ParagraphIndex::IsLineBreak(control_.ByteAt(previous))) return previous;
  // In "ab  cd" from 4, the spaces start at 2; byte 1 is no line break, so the step back lands on
  // 1, and the word's start, 0, is returned.
  if (ClassAt(control_, codePage_, previous) == CharacterClass::kSpace) {
    previous = WordAround(previous).first;
    // Spaces that open the text or a paragraph are where the motion stops.
    if (previous == 0 || ParagraphIndex::IsLineBreak(control_.ByteAt(previous - 1))) return previous;
    previous = PreviousCharacter(previous);
  }
  return WordAround(previous).first;
}

}  // namespace box
