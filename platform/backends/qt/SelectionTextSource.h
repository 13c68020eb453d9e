// Text another program hands over in chunks (an X11 selection read a property at a time), read as
// the box's paste a piece at a time: only the chunk being read is held, never the whole text.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "TextSource.h"

namespace qt {

class SelectionTextSource final : public box::TextSource {
 public:
  enum class Encoding { kUtf8, kLatin1 };
  // Replaces chunk with the next chunk of the text's bytes; false, once there is no more.
  using NextChunk = std::function<bool(std::string& chunk)>;

  // Reads the bytes next gives, in encoding; sizeHint is what the sender said the text takes in
  // bytes (at least the first chunk's size is assumed when it says less). Asks for chunks until
  // one holds bytes, so that Empty() is known.
  SelectionTextSource(Encoding encoding, std::size_t sizeHint, NextChunk next);

  bool Empty() const override { return empty_; }
  std::size_t SizeHint() const override { return sizeHint_; }
  bool ReadPiece(std::u16string& out, std::size_t pieceLength) override;

 private:
  // Moves on to the next chunk, keeping the bytes of a UTF-8 sequence the last one cut; false once
  // no bytes are left.
  bool Advance();
  bool ReadLatin1(std::u16string& out, std::size_t pieceLength);

  Encoding encoding_;
  NextChunk next_;
  std::string chunk_;           // the chunk being read, after the bytes carried from the one before
  std::size_t readable_ = 0;    // the bytes of chunk_ that hold whole characters (the rest are carried)
  std::size_t latin1At_ = 0;    // how far chunk_ has been read as Latin-1
  std::optional<box::Utf8TextSource> utf8_;  // reads chunk_'s readable bytes
  bool ended_ = false;          // next has said there is no more
  bool first_ = true;           // no chunk read yet: a byte order mark there is no text
  bool pendingMark_ = false;    // a chunk after the first starts with U+FEFF, still to be read
  bool empty_ = false;
  std::size_t sizeHint_ = 0;
};

}  // namespace qt
