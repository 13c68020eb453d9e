// The text as stored: its bytes, formats and line breaks changed together.
#include "Document.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

namespace box {

void Document::Append(char byte, Format format) {
  const std::size_t at = bytes_.Length();
  formats_.AppendOne(format);
  bytes_.AppendAt(at, static_cast<TextByte>(byte));
  paragraphs_.Appended(at, byte);
}

void Document::Insert(std::size_t position, std::string_view bytes, const FormatRuns& formats) {
  const std::size_t oldLength = bytes_.Length();
  bytes_.Insert(position, reinterpret_cast<const TextByte*>(bytes.data()), bytes.size());
  formats_.InsertRuns(position, formats);
  paragraphs_.Inserted(position, bytes, oldLength);
}

void Document::Insert(std::size_t position, BlockBuffer<TextByte>&& bytes, const FormatRuns& formats) {
  const std::size_t count = bytes.Length();
  std::size_t length = bytes_.Length();
  bytes_.Splice(position, std::move(bytes));
  formats_.InsertRuns(position, formats);
  // The line breaks are indexed span by span, as they now stand in the text.
  bytes_.ForEachSpan(position, position + count, [&](const TextByte* first, std::size_t spanLength) {
    paragraphs_.Inserted(position, std::string_view(reinterpret_cast<const char*>(first), spanLength), length);
    position += spanLength;
    length += spanLength;
  });
}

BlockBuffer<TextByte> Document::Take(std::size_t begin, std::size_t end) {
  BlockBuffer<TextByte> taken = bytes_.Slice(begin, end);
  Erase(begin, end);
  return taken;
}

void Document::Erase(std::size_t begin, std::size_t end) {
  bytes_.Erase(begin, end);
  formats_.Erase(begin, end);
  paragraphs_.Erased(begin, end);
}

void Document::Swap(Document& other) noexcept {
  std::swap(bytes_, other.bytes_);
  std::swap(formats_, other.formats_);
  std::swap(paragraphs_, other.paragraphs_);
}

Document::Format Document::FormatOfRange(std::size_t begin, std::size_t end) const {
  if (begin < end) return formats_.At(begin);
  if (begin > 0) return formats_.At(begin - 1);
  return formats_.Length() > 0 ? formats_.At(0) : Format{0};
}

void Document::CopyBytes(std::size_t begin, std::size_t end, std::string& out) const {
  end = std::min(end, bytes_.Length());
  if (begin >= end) return;
  // Appended span by span: resizing first would write every byte twice, and a removed text may
  // be hundreds of megabytes.
  out.reserve(out.size() + (end - begin));
  bytes_.ForEachSpan(begin, end, [&out](const TextByte* first, std::size_t count) {
    out.append(reinterpret_cast<const char*>(first), count);
  });
}

TextSnapshot Document::Snapshot(std::size_t begin, std::size_t end, const ColorPalette& palette) const {
  end = std::min(end, bytes_.Length());
  if (begin >= end) return TextSnapshot();
  std::size_t from = 0;
  BlockBuffer<TextByte> bytes = bytes_.ShareBlocks(begin, end, from);
  return TextSnapshot(std::move(bytes), begin - from, formats_, begin, end - begin, palette.Colors());
}

void Document::EnsureRoomForInsertion(std::size_t copied, std::size_t held) {
  // The copied bytes, the line breaks (four bytes each, at most one a byte, one in ten or fewer in
  // text) and format runs of all, then a block split or added on each side in each store.
  const std::size_t room = copied + (copied + held) / 2 + 6 * kDefaultBlockBytes;
  // Stored through a volatile pointer, so that the compiler cannot leave the allocation out.
  void* volatile tried = std::malloc(room);
  if (!tried) throw std::bad_alloc();
  std::free(tried);
}

}  // namespace box
