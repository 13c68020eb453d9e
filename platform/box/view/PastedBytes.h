// Text from outside turned into the box's bytes a piece at a time, so that a large paste never
// holds a second whole copy of itself in UTF-16.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "CodePage.h"
#include "TextSource.h"

namespace box {

class PastedBytes {
 public:
  // How much of the source's text is normalised and encoded at once.
  static constexpr std::size_t kPieceLength = 1 << 16;

  // The same bytes as codePage.Encode(BoxRules::PastedText(text)), for the whole text the source
  // gives, read in pieces of pieceLength; a CR at a piece's end waits for what follows it.
  static std::string Encode(const sys::CodePage& codePage, TextSource& source, std::size_t pieceLength = kPieceLength);
  static std::string Encode(const sys::CodePage& codePage, std::u16string_view text, std::size_t pieceLength = kPieceLength);
};

}  // namespace box
