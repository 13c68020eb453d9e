// Text from outside turned into the box's bytes a piece at a time, so that a large paste never
// holds a second whole copy of itself in UTF-16.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "CodePage.h"

namespace sys {

class PastedBytes {
 public:
  // How many UTF-16 units are normalised and encoded at once.
  static constexpr std::size_t kPieceUnits = 1 << 16;

  // The same bytes as codePage.Encode(BoxRules::PastedText(text)). Pieces are pieceUnits long
  // (at least 2), shortened so that no surrogate pair and no CR LF is split between two.
  static std::string Encode(const CodePage& codePage, std::u16string_view text, std::size_t pieceUnits = kPieceUnits);
};

}  // namespace sys
