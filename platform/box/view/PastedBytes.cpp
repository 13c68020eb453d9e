// Pasted text to the box's bytes, piece by piece.
#include "PastedBytes.h"

#include <algorithm>

#include "BoxRules.h"

namespace sys {

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

std::string PastedBytes::Encode(const CodePage& codePage, std::u16string_view text, std::size_t pieceUnits) {
  pieceUnits = std::max<std::size_t>(pieceUnits, 2);
  std::string bytes;
  bytes.reserve(text.size());  // a unit is one byte or more; most text takes one each
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = std::min(text.size(), begin + pieceUnits);
    // A CR or a high surrogate at a piece's end waits for what follows it.
    if (end < text.size() && (text[end - 1] == u'\r' || IsHighSurrogate(text[end - 1]))) --end;
    bytes += codePage.Encode(BoxRules::PastedText(text.substr(begin, end - begin)));
    begin = end;
  }
  return bytes;
}

}  // namespace sys
