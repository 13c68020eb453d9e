// Pasted text to the box's bytes, piece by piece.
#include "PastedBytes.h"

#include <string>
#include <string_view>

#include "BoxRules.h"

namespace box {

// Returns the whole size when it fits. Otherwise it decodes room + 1 bytes, and fits becomes the
// last byte offset the decoder reports that is at most room, or 0 if it reports none.
std::size_t PastedBytes::WholeCharactersIn(const sys::CodePage& codePage, std::string_view bytes, std::size_t room) {
  if (bytes.size() <= room) return bytes.size();
  std::size_t fits = 0;
  std::u16string units(room + 1, u'\0');
  codePage.Decode(bytes.substr(0, room + 1), units.data(), [&](std::size_t byte, std::size_t) {
    if (byte <= room) fits = byte;
  });
  return fits;
}

template <class Take>
void PastedBytes::EncodePieces(const sys::CodePage& codePage, TextSource& source, std::size_t pieceLength, Take&& take) {
  std::u16string piece;
  while (source.ReadPiece(piece, pieceLength)) {
    // A CR waits for the piece after it, which may start with its LF.
    const std::size_t ready = piece.back() == u'\r' ? piece.size() - 1 : piece.size();
    if (!take(codePage.Encode(BoxRules::PastedText(std::u16string_view(piece).substr(0, ready))))) return;
    piece.erase(0, ready);
  }
  // Once the source is empty, the remainder (a held CR or nothing) is encoded. This is skipped
  // when take returned false.
  take(codePage.Encode(BoxRules::PastedText(piece)));
}

std::string PastedBytes::Encode(const sys::CodePage& codePage, TextSource& source, std::size_t pieceLength) {
  std::string bytes;
  bytes.reserve(source.SizeHint());  // a unit is one byte or more; most text takes one each
  EncodePieces(codePage, source, pieceLength, [&bytes](const std::string& piece) {
    bytes += piece;
    return true;
  });
  return bytes;
}

std::string PastedBytes::Encode(const sys::CodePage& codePage, std::u16string_view text, std::size_t pieceLength) {
  Utf16TextSource source(text);
  return Encode(codePage, source, pieceLength);
}

BlockBuffer<TextByte> PastedBytes::EncodeToBlocks(const sys::CodePage& codePage, TextSource& source, std::size_t room,
                                                  std::size_t pieceLength) {
  BlockBuffer<TextByte> bytes;
  EncodePieces(codePage, source, pieceLength, [&](const std::string& piece) {
    // Since fits never exceeds the room left, the blocks never exceed room. A piece cut short
    // returns false, which stops the reading.
    const std::size_t fits = WholeCharactersIn(codePage, piece, room - bytes.Length());
    bytes.Insert(bytes.Length(), reinterpret_cast<const TextByte*>(piece.data()), fits);
    return fits == piece.size();
  });
  return bytes;
}

}  // namespace box
