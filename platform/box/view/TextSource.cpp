// Text from outside, read a piece at a time from UTF-16 or UTF-8.
#include "TextSource.h"

#include <algorithm>
#include <cstdint>

#include "Surrogates.h"

namespace box {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The well-formed sequence at the start of bytes (which is not empty): its code point and length,
// or length 0 when there is none. The second byte's range rules out overlong forms, surrogates
// and values past U+10FFFF, as the standard's table of well-formed sequences does.
struct Sequence {
  char32_t codePoint;
  std::size_t length;
};

Sequence SequenceAt(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  char32_t codePoint = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {0, 0};
  }
  if (bytes.size() < length || byte(1) < low || byte(1) > high) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(i))) return {0, 0};
    codePoint = codePoint << 6 | (byte(i) & 0x3F);
  }
  return {codePoint, length};
}

// Writes codePoint's units at units; returns where the next goes.
char16_t* AppendCodePoint(char16_t* units, char32_t codePoint) {
  if (codePoint < 0x10000) {
    *units++ = static_cast<char16_t>(codePoint);
    return units;
  }
  codePoint -= 0x10000;
  *units++ = static_cast<char16_t>(0xD800 + (codePoint >> 10));
  *units++ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
  return units;
}

}  // namespace

bool Utf16TextSource::ReadPiece(std::u16string& out, std::size_t pieceLength) {
  if (text_.empty()) return false;
  std::size_t length = std::clamp<std::size_t>(pieceLength, 1, text_.size());
  // A pair's high surrogate goes with its low one: into the next piece, or this one when it
  // would be all of it.
  if (length < text_.size() && IsHighSurrogate(text_[length - 1]) && IsLowSurrogate(text_[length])) {
    length += length == 1 ? 1 : -1;
  }
  out.append(text_.substr(0, length));
  text_.remove_prefix(length);
  return true;
}

Utf8TextSource::Utf8TextSource(std::string_view bytes) : bytes_(bytes) {
  if (bytes_.starts_with("\xEF\xBB\xBF")) bytes_.remove_prefix(3);
}

bool Utf8TextSource::ReadPiece(std::u16string& out, std::size_t pieceLength) {
  if (bytes_.empty()) return false;
  // Each sequence is read against all the bytes left, so one that the piece's end cuts through
  // is read whole, into this piece. No sequence gives more units than it has bytes.
  const std::size_t wanted = std::max<std::size_t>(pieceLength, 1);
  const std::size_t start = out.size();
  out.resize(start + std::min(bytes_.size(), wanted + 3));
  char16_t* units = out.data() + start;
  std::size_t read = 0;
  while (read < wanted && read < bytes_.size()) {
    const auto lead = static_cast<unsigned char>(bytes_[read]);
    if (lead < 0x80) {
      *units++ = lead;
      ++read;
      continue;
    }
    const Sequence sequence = SequenceAt(bytes_.substr(read));
    if (sequence.length == 0) {
      *units++ = kReplacement;
      ++read;
    } else {
      units = AppendCodePoint(units, sequence.codePoint);
      read += sequence.length;
    }
  }
  out.resize(static_cast<std::size_t>(units - out.data()));
  bytes_.remove_prefix(read);
  return true;
}

}  // namespace box
