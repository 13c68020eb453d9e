// Character classes, advances and the wrapping of paragraphs.
#include "TextLayout.h"

namespace box {

// -1 marks a slot Of has not measured yet, so after this every character is measured again.
void AdvanceCache::Clear() {
  direct_.assign(kDirect, -1.0f);
  other_.clear();
}

double AdvanceCache::Other(char32_t character) {
  const auto found = other_.find(character);
  if (found != other_.end()) return found->second;
  // The advance is kept as a float, and that same rounded value is returned on the first call and
  // on later ones.
  const auto advance = static_cast<float>(measurer_.Advance(character));
  other_.emplace(character, advance);
  return advance;
}

std::vector<std::uint32_t> WrapParagraph(const RichEditControl& control, const sys::CodePage& codePage, std::size_t start,
                                         std::size_t end, double width, AdvanceCache& advances, double tabStop) {
  // The first line starts at offset 0; known never answers true, so wrapping runs to the
  // paragraph's end.
  std::vector<std::uint32_t> lines{0};
  WrapLines(control, codePage, start, start, end, width, advances, tabStop, lines, [](std::uint32_t) { return false; });
  return lines;
}

}  // namespace box
