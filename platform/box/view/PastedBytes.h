// Text from outside turned into the box's bytes a piece at a time, so that a large paste never
// holds a second whole copy of itself in UTF-16, nor, encoded into blocks, of its bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "BlockBuffer.h"
#include "CodePage.h"
#include "TextSnapshot.h"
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
  // The same bytes in blocks, as the control's text keeps them, but no more than room of them:
  // the whole characters that fit. Reading stops at the first that does not.
  static BlockBuffer<TextByte> EncodeToBlocks(const sys::CodePage& codePage, TextSource& source, std::size_t room,
                                              std::size_t pieceLength = kPieceLength);
  // How many of bytes' first bytes, at most room, hold whole characters: where the first
  // character that does not fit starts.
  static std::size_t WholeCharactersIn(const sys::CodePage& codePage, std::string_view bytes, std::size_t room);

 private:
  // Calls take(bytes) with each piece's bytes, in order, until it returns false.
  template <class Take>
  static void EncodePieces(const sys::CodePage& codePage, TextSource& source, std::size_t pieceLength, Take&& take);
};

}  // namespace box
