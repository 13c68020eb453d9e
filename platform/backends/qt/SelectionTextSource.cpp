// Chunks of UTF-8 or Latin-1 read as UTF-16 pieces, with a character a chunk's end cuts carried over.
#include "SelectionTextSource.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace qt {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// How many bytes at the end of bytes begin a UTF-8 sequence they do not finish: those wait for the
// next chunk. A sequence that could never be whole (a stray byte) is left to decode as it is.
std::size_t CutSequenceLength(std::string_view bytes) {
  const std::size_t lookBack = std::min<std::size_t>(bytes.size(), 3);
  for (std::size_t back = 1; back <= lookBack; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back for its lead
    std::size_t length = 1;
    if (byte >= 0xC2 && byte <= 0xDF) length = 2;
    else if (byte >= 0xE0 && byte <= 0xEF) length = 3;
    else if (byte >= 0xF0 && byte <= 0xF4) length = 4;
    return length > back ? back : 0;
  }
  return 0;
}

}  // namespace

SelectionTextSource::SelectionTextSource(Encoding encoding, std::size_t sizeHint, NextChunk next)
    : encoding_(encoding), next_(std::move(next)) {
  empty_ = !Advance();
  sizeHint_ = std::max(sizeHint, chunk_.size());
}

bool SelectionTextSource::Advance() {
  chunk_.erase(0, readable_);  // what is left is a cut sequence
  std::string incoming;
  while (!ended_) {
    if (!next_(incoming)) {
      ended_ = true;
      break;
    }
    if (incoming.empty()) continue;
    chunk_.append(incoming);
    break;
  }
  if (chunk_.empty()) return false;
  readable_ = chunk_.size() - (ended_ || encoding_ != Encoding::kUtf8 ? 0 : CutSequenceLength(chunk_));
  latin1At_ = 0;
  if (readable_ == 0) return Advance();  // only the start of a character: wait for the rest
  if (encoding_ == Encoding::kUtf8) {
    // Only the text's first bytes may be a byte order mark; the same bytes later are a character,
    // which the reader below would take for a mark.
    const std::string_view readable(chunk_.data(), readable_);
    pendingMark_ = !first_ && readable.starts_with(kByteOrderMark);
    utf8_.emplace(readable.substr(pendingMark_ ? kByteOrderMark.size() : 0));
  }
  first_ = false;
  return true;
}

bool SelectionTextSource::ReadPiece(std::u16string& out, std::size_t pieceLength) {
  for (;;) {
    if (pendingMark_) {
      pendingMark_ = false;
      out.push_back(u'\uFEFF');
      return true;
    }
    if (encoding_ == Encoding::kLatin1 ? ReadLatin1(out, pieceLength) : (utf8_ && utf8_->ReadPiece(out, pieceLength))) return true;
    if (!Advance()) return false;
  }
}

bool SelectionTextSource::ReadLatin1(std::u16string& out, std::size_t pieceLength) {
  if (latin1At_ >= readable_) return false;
  const std::size_t count = std::min(std::max<std::size_t>(pieceLength, 1), readable_ - latin1At_);
  for (std::size_t i = 0; i < count; ++i) out.push_back(static_cast<unsigned char>(chunk_[latin1At_ + i]));
  latin1At_ += count;
  return true;
}

}  // namespace qt
