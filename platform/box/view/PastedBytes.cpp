// Pasted text to the box's bytes, piece by piece.
#include "PastedBytes.h"

#include "BoxRules.h"

namespace box {

std::string PastedBytes::Encode(const sys::CodePage& codePage, TextSource& source, std::size_t pieceLength) {
  std::string bytes;
  bytes.reserve(source.SizeHint());  // a unit is one byte or more; most text takes one each
  std::u16string piece;
  while (source.ReadPiece(piece, pieceLength)) {
    // A CR waits for the piece after it, which may start with its LF.
    const std::size_t ready = piece.back() == u'\r' ? piece.size() - 1 : piece.size();
    bytes += codePage.Encode(BoxRules::PastedText(std::u16string_view(piece).substr(0, ready)));
    piece.erase(0, ready);
  }
  bytes += codePage.Encode(BoxRules::PastedText(piece));
  return bytes;
}

std::string PastedBytes::Encode(const sys::CodePage& codePage, std::u16string_view text, std::size_t pieceLength) {
  Utf16TextSource source(text);
  return Encode(codePage, source, pieceLength);
}

}  // namespace box
