// The box's text as the screen sees it, without a toolkit: characters decoded from known
// character starts, their classes for wrapping and word motions, cached advances, and the
// wrapping of a paragraph into lines at a width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "BoxRules.h"
#include "CodePage.h"
#include "RichEditControl.h"

namespace box {

// What a backend measures for the view, in pixels, in the box's font (fallback fonts included).
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // The advance of one character (a code point; never a tab or a line break).
  virtual double Advance(char32_t character) = 0;
  virtual double LineHeight() = 0;
  // From a line's top to its baseline.
  virtual double Ascent() = 0;
  // The screen's pixels per inch, horizontally.
  virtual double PixelsPerInch() = 0;
  // The distance between tab stops, as the box's rules put them.
  double TabStopDistance() { return BoxRules::TabStopDistance(PixelsPerInch()); }
};

// One decoded character of the control's text.
struct Character {
  std::size_t position;       // of its first byte
  std::size_t byteCount;      // bytes it takes
  char32_t code;              // U+FFFD where the bytes do not decode
  std::u16string_view units;  // as UTF-16; valid during the call that gives it
};

// Calls onCharacter(const Character&) for each character in [begin, end) of control's text,
// decoded with codePage; begin must be a character start. Stops early when onCharacter returns
// false. Decodes in chunks, so any length costs little memory.
template <class OnCharacter>
void ForEachCharacter(const RichEditControl& control, const sys::CodePage& codePage, std::size_t begin, std::size_t end,
                      OnCharacter&& onCharacter);

enum class CharacterClass { kSpace, kWord, kIdeograph, kPunctuation, kLineBreak };
// Ideographs (and other wide characters) may break a line before and after them; a run of word
// characters breaks only at spaces; punctuation sticks to the word it follows.
inline CharacterClass ClassOf(char32_t c) {
  if (c < 0x80) {
    if (c == '\n' || c == '\r') return CharacterClass::kLineBreak;
    if (c == ' ' || c == '\t') return CharacterClass::kSpace;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return CharacterClass::kWord;
    return CharacterClass::kPunctuation;
  }
  if (c == 0x3000) return CharacterClass::kSpace;  // the ideographic space
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                    (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6) || c == 0xFFFD || c >= 0x20000;
  return wide ? CharacterClass::kIdeograph : CharacterClass::kWord;
}

// Advances, measured once per character.
class AdvanceCache {
 public:
  explicit AdvanceCache(TextMeasurer& measurer) : measurer_(measurer) {}
  double Of(char32_t character) {
    if (character < kDirect) {
      float& slot = direct_[character];
      if (slot < 0) slot = static_cast<float>(measurer_.Advance(character));
      return slot;
    }
    return Other(character);
  }
  // After the font changed.
  void Clear();

 private:
  static constexpr char32_t kDirect = 0x10000;
  double Other(char32_t character);

  TextMeasurer& measurer_;
  std::vector<float> direct_ = std::vector<float>(kDirect, -1.0f);
  std::unordered_map<char32_t, float> other_;
};

// Where tabs take the pen: the next stop after x.
inline double NextTabStop(double x, double distance) {
  if (distance <= 0) return x;
  return (static_cast<std::int64_t>(x / distance) + 1) * distance;
}

// The pen's x after character, drawn with the pen at pen: a tab takes it to the next tab stop,
// any other character by its advance. Every layout of the box's text moves the pen by this rule.
inline double PenAfter(double pen, char32_t character, AdvanceCache& advances, double tabStop) {
  return character == '\t' ? NextTabStop(pen, tabStop) : pen + advances.Of(character);
}

// The lines a paragraph wraps into at width: the offset of each line's first byte from the
// paragraph's start, the first being 0. Lines break after spaces and tabs, before and after
// ideographs, and, where a word alone is longer than the line, between its characters; every
// line holds at least one character. Spaces at a line's end may stand past the width.
std::vector<std::uint32_t> WrapParagraph(const RichEditControl& control, const sys::CodePage& codePage, std::size_t start,
                                         std::size_t end, double width, AdvanceCache& advances, double tabStop);

// Wraps the part of the paragraph [start, end) from from, a line's start, appending the offsets
// of the lines after that one to lines. Wrapping from a line's start needs nothing before it.
// After each line start it appends, known(offset) may say that the lines from there on are
// already known: then it stops and returns false.
template <class Known>
bool WrapLines(const RichEditControl& control, const sys::CodePage& codePage, std::size_t start, std::size_t from,
               std::size_t end, double width, AdvanceCache& advances, double tabStop,
               std::vector<std::uint32_t>& lines, Known&& known);

template <class Known>
bool WrapLines(const RichEditControl& control, const sys::CodePage& codePage, std::size_t start, std::size_t from,
               std::size_t end, double width, AdvanceCache& advances, double tabStop,
               std::vector<std::uint32_t>& lines, Known&& known) {
  std::size_t lineStart = from;
  double x = 0;
  // The last place in the current line where it may break, and the pen's x there.
  std::size_t breakAt = from;
  double xAtBreak = 0;
  CharacterClass previous = CharacterClass::kSpace;
  bool finished = true;
  ForEachCharacter(control, codePage, from, end, [&](const Character& character) {
    const CharacterClass kind = ClassOf(character.code);
    if (character.position > lineStart &&
        (kind == CharacterClass::kIdeograph || previous == CharacterClass::kIdeograph ||
         (previous == CharacterClass::kSpace && kind != CharacterClass::kSpace))) {
      breakAt = character.position;
      xAtBreak = x;
    }
    const auto advanceFrom = [&](double pen) { return PenAfter(pen, character.code, advances, tabStop); };
    // Breaks the line until the character fits, or starts a line of its own.
    while (true) {
      const double next = advanceFrom(x);
      if (next <= width || kind == CharacterClass::kSpace || character.position == lineStart) {
        x = next;
        break;
      }
      if (breakAt > lineStart) {
        lineStart = breakAt;
        x -= xAtBreak;  // what follows the break carries over; it holds no tab
      } else {
        lineStart = character.position;  // a word longer than the line breaks before this character
        x = 0;
      }
      lines.push_back(static_cast<std::uint32_t>(lineStart - start));
      if (known(lines.back())) {
        finished = false;
        return false;
      }
      breakAt = lineStart;
      xAtBreak = 0;
    }
    previous = kind;
    return true;
  });
  return finished;
}

template <class OnCharacter>
void ForEachCharacter(const RichEditControl& control, const sys::CodePage& codePage, std::size_t begin, std::size_t end,
                      OnCharacter&& onCharacter) {
  // Chunks start small and double: a walk that stops after a line or two (a hit test, wrapping
  // until it meets the lines it had) decodes little more than that.
  constexpr std::size_t kFirstChunk = 256;
  constexpr std::size_t kChunk = 64 * 1024;
  constexpr std::size_t kLongest = 4;  // bytes of the longest character of any code page
  std::size_t chunk = kFirstChunk;
  std::string bytes;
  std::u16string units;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> starts;  // (byte, unit) of each character
  end = end < control.Length() ? end : control.Length();
  while (begin < end) {
    const std::size_t chunkEnd = end - begin > chunk ? begin + chunk : end;
    chunk = chunk < kChunk ? 2 * chunk : kChunk;
    bytes.clear();
    control.CopyBytes(begin, chunkEnd, bytes);
    units.resize(bytes.size());
    starts.clear();
    const std::size_t written = codePage.Decode(bytes, units.data(), [&](std::size_t byte, std::size_t unit) {
      starts.emplace_back(static_cast<std::uint32_t>(byte), static_cast<std::uint32_t>(unit));
    });
    // Where a chunk stops short of end, a character starting in its last three bytes may have
    // been cut, and a cut character can decode as more than one (a four-byte GB18030 sequence
    // cut after two bytes: a replacement and a digit). Those are decoded again at the start of
    // the next chunk, from the first of them, which is a known start.
    std::size_t usable = starts.size();
    if (chunkEnd < end) {
      const std::size_t whole = bytes.size() > kLongest - 1 ? bytes.size() - (kLongest - 1) : 0;
      while (usable > 1 && starts[usable - 1].first >= whole) --usable;
    }
    for (std::size_t i = 0; i < usable; ++i) {
      const std::size_t byteEnd = i + 1 < starts.size() ? starts[i + 1].first : bytes.size();
      const std::size_t unitEnd = i + 1 < starts.size() ? starts[i + 1].second : written;
      const std::u16string_view view(units.data() + starts[i].second, unitEnd - starts[i].second);
      char32_t code = view.empty() ? sys::CodePage::kReplacement : view[0];
      if (view.size() == 2 && code >= 0xD800 && code < 0xDC00) code = 0x10000 + ((code - 0xD800) << 10) + (view[1] - 0xDC00);
      if (!onCharacter(Character{begin + starts[i].first, byteEnd - starts[i].first, code, view})) return;
    }
    begin += usable < starts.size() ? starts[usable].first : bytes.size();
  }
}

}  // namespace box
