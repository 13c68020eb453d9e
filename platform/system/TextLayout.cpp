// Character classes, advances and the wrapping of paragraphs.
#include "TextLayout.h"

namespace sys {

CharacterClass ClassOf(char32_t c) {
  if (c == '\n' || c == '\r') return CharacterClass::kLineBreak;
  if (c == ' ' || c == '\t' || c == 0x3000) return CharacterClass::kSpace;
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return CharacterClass::kWord;
  if (c < 0x80) return CharacterClass::kPunctuation;
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                    (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                    (c >= 0xFFE0 && c <= 0xFFE6) || c == CodePage::kReplacement || c >= 0x20000;
  return wide ? CharacterClass::kIdeograph : CharacterClass::kWord;
}

void AdvanceCache::Clear() {
  direct_.assign(kDirect, -1.0f);
  other_.clear();
}

double AdvanceCache::Other(char32_t character) {
  const auto found = other_.find(character);
  if (found != other_.end()) return found->second;
  const auto advance = static_cast<float>(measurer_.Advance(character));
  other_.emplace(character, advance);
  return advance;
}

std::vector<std::uint32_t> WrapParagraph(const RichEditControl& control, const CodePage& codePage, std::size_t start,
                                         std::size_t end, double width, AdvanceCache& advances, double tabStop) {
  std::vector<std::uint32_t> lines{0};
  std::size_t lineStart = start;
  double x = 0;
  // The last place in the current line where it may break, and the pen's x there.
  std::size_t breakAt = start;
  double xAtBreak = 0;
  CharacterClass previous = CharacterClass::kSpace;
  ForEachCharacter(control, codePage, start, end, [&](const Character& character) {
    const CharacterClass kind = ClassOf(character.code);
    if (character.position > lineStart &&
        (kind == CharacterClass::kIdeograph || previous == CharacterClass::kIdeograph ||
         (previous == CharacterClass::kSpace && kind != CharacterClass::kSpace))) {
      breakAt = character.position;
      xAtBreak = x;
    }
    const auto advanceFrom = [&](double pen) {
      return character.code == '\t' ? NextTabStop(pen, tabStop) : pen + advances.Of(character.code);
    };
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
      breakAt = lineStart;
      xAtBreak = 0;
    }
    previous = kind;
    return true;
  });
  return lines;
}

}  // namespace sys
