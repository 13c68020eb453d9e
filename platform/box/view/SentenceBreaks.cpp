// Sentence boundaries in a stretch of decoded text.
#include "SentenceBreaks.h"

namespace box {
namespace {

// Each class here is a fixed set of code points; anything outside the sets counts as none of them.
bool IsLineBreak(char32_t c) { return c == U'\n' || c == U'\r' || c == 0x2029 || c == 0x2028; }
bool IsFullStop(char32_t c) { return c == U'.' || c == 0xFF0E; }
bool IsTerminator(char32_t c) {
  return IsFullStop(c) || c == U'!' || c == U'?' || c == 0x3002 || c == 0xFF01 || c == 0xFF1F || c == 0xFF61 ||
         c == 0x2026;
}
bool IsCloser(char32_t c) {
  return c == U'"' || c == U'\'' || c == U')' || c == U']' || c == U'}' || c == 0x2019 || c == 0x201D ||
         (c >= 0x3009 && c <= 0x3011 && c % 2 == 1) || c == 0xFF09 || c == 0xFF3D || c == 0xFF5D;
}
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000 || c == 0xA0; }
bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsUpper(char32_t c) { return c >= U'A' && c <= U'Z'; }
bool IsLower(char32_t c) { return c >= U'a' && c <= U'z'; }
// Any character at or above 0x80 counts as a letter, but only ASCII a to z counts as lower case,
// so a non-ASCII word after a full stop never keeps it inside.
bool IsLetter(char32_t c) { return IsUpper(c) || IsLower(c) || c >= 0x80; }

// Whether the terminators [from, to) and what follows them to next (closers and spaces) end no
// sentence: full stops alone, kept inside by a digit, a capital between capitals, or a word in
// lower case further on.
bool KeptInside(std::u32string_view text, std::size_t from, std::size_t to, std::size_t next) {
  // A run holding any terminator other than a full stop always ends a sentence.
  for (std::size_t i = from; i < to; ++i) {
    if (!IsFullStop(text[i])) return false;
  }
  const std::size_t n = text.size();
  // Only the character right after the run is tested for a digit: "3.14" stays whole, while "3.
  // 14" goes on to the later tests.
  if (to < n && IsDigit(text[to])) return true;
  // This takes a single full stop with a capital directly on each side, as in "U.S"; "U..S" does
  // not qualify.
  if (to - from == 1 && from > 0 && to < n && IsUpper(text[from - 1]) && IsUpper(text[to])) return true;
  // Digits and punctuation are skipped up to the first letter, but a line break or terminator
  // stops the scan: in "e.g. this" both full stops find a lower-case letter and stay inside.
  std::size_t k = next;
  while (k < n && !IsLetter(text[k]) && !IsLineBreak(text[k]) && !IsTerminator(text[k])) ++k;
  return k < n && IsLower(text[k]);
}

}  // namespace

// Scans forward from from; a line break ends the sentence just after itself.
std::size_t SentenceBreaks::EndOf(std::u32string_view text, std::size_t from) {
  const std::size_t n = text.size();
  std::size_t i = from;
  while (i < n) {
    if (IsLineBreak(text[i])) return i + 1;
    if (!IsTerminator(text[i])) {
      ++i;
      continue;
    }
    // The run of terminators is taken whole, then closers, then spaces, in that order; a closer
    // after the spaces is not taken.
    std::size_t j = i;
    while (j < n && IsTerminator(text[j])) ++j;
    const std::size_t terminatorsEnd = j;
    while (j < n && IsCloser(text[j])) ++j;
    while (j < n && IsSpace(text[j])) ++j;
    // A line break after the run joins the sentence even where the full stop would be kept inside,
    // as in "3.\n".
    if (j < n && IsLineBreak(text[j])) return j + 1;
    // The next sentence starts at the first character after the spaces.
    if (!KeptInside(text, i, terminatorsEnd, j)) return j;
    // Scanning resumes after the spaces, so the same run is not tested twice.
    i = j;
  }
  return n;
}

// Walks sentences from the start of the text, so the cost grows with index; each EndOf call from a
// start before the end returns a later position, so the loop reaches index.
std::pair<std::size_t, std::size_t> SentenceBreaks::Around(std::u32string_view text, std::size_t index) {
  if (text.empty()) return {0, 0};
  if (index >= text.size()) index = text.size() - 1;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = EndOf(text, start);
    if (end > index) return {start, end};
    start = end;
  }
}

}  // namespace box
