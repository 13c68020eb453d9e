// Our rich-edit control: selection, formats, replacement and the decoded content for the screen.
#include "RichEditControl.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace sys {

// palette_ starts with defaultColor alone, so FormatIndex{0} always names the default colour; a
// larger limit is cut to kLargestTextLimit.
RichEditControl::RichEditControl(ColorRef defaultColor, std::size_t textLimit)
    : palette_{defaultColor}, textLimit_(std::min(textLimit, kLargestTextLimit)) {}

void RichEditControl::SetRange(std::int32_t start, std::int32_t end) {
  const std::size_t length = text_.Length();
  // A negative end means the end of the text, and a negative start collapses onto end. With length
  // 10, SetRange(-1, 4) gives a caret at 4, and (7, 3) is swapped to 3..7.
  const std::size_t last = end < 0 ? length : std::min<std::size_t>(static_cast<std::size_t>(end), length);
  const std::size_t first = start < 0 ? last : std::min<std::size_t>(static_cast<std::size_t>(start), length);
  selectionStart_ = std::min(first, last);
  selectionEnd_ = std::max(first, last);
  insertionFormat_ = FormatBeforeInsertionPoint();
}

void RichEditControl::SetSelectionColor(ColorRef color) {
  const FormatIndex format = FormatOf(color);
  // insertionFormat_ takes the colour too, so text typed over or after the selection gets it.
  for (std::size_t i = selectionStart_; i < selectionEnd_; ++i) formats_.Set(i, format);
  insertionFormat_ = format;
}

void RichEditControl::Replace(const char* text) {
  const std::size_t wanted = std::strlen(text);
  text_.Erase(selectionStart_, selectionEnd_);
  formats_.Erase(selectionStart_, selectionEnd_);
  // Room is counted after the erase, so the replaced bytes free their space. With limit 10 and 8
  // bytes left, "abcd" inserts only "ab".
  const std::size_t room = textLimit_ - std::min(textLimit_, text_.Length());
  const std::size_t count = std::min(wanted, room);
  text_.Insert(selectionStart_, reinterpret_cast<const TextByte*>(text), count);
  formats_.InsertFill(selectionStart_, count, insertionFormat_);
  // The caret ends after the inserted bytes, with no selection.
  selectionStart_ += count;
  selectionEnd_ = selectionStart_;
}

RichEditControl::FormatIndex RichEditControl::FormatOf(ColorRef color) {
  const auto found = std::find(palette_.begin(), palette_.end(), color);
  if (found != palette_.end()) return static_cast<FormatIndex>(found - palette_.begin());
  // Formats are only ever set by program code, from a handful of colours.
  if (palette_.size() > 255) throw std::length_error("rich-edit control: more than 256 distinct formats");
  // The size check above keeps the palette at 256 entries at most, so the new index fits
  // FormatIndex's eight bits.
  palette_.push_back(color);
  return static_cast<FormatIndex>(palette_.size() - 1);
}

std::string RichEditControl::Text() const {
  std::string text(text_.Length(), '\0');
  // Bytes are read one by one through At rather than copied as a block.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(text_.At(i));
  return text;
}

std::size_t RichEditControl::DecodeForScreen(const CodePage& codePage, char16_t* out, std::vector<ColorRun>& runs) {
  const std::span<const TextByte> text = text_.Contiguous();
  const std::span<const char> bytes(reinterpret_cast<const char*>(text.data()), text.size());
  const std::span<const FormatIndex> formats = formats_.Contiguous();
  runs.clear();
  // Starting at -1, no format can match, so the first decoded character always opens a run at unit
  // 0. Formats 0,0,1 decoded to three units give runs at 0 and 2.
  int lastFormat = -1;
  const std::size_t written = codePage.Decode(bytes, out, [&](std::size_t byteIndex, std::size_t unitIndex) {
    const FormatIndex format = formats[byteIndex];
    if (static_cast<int>(format) != lastFormat) {
      runs.push_back({static_cast<std::uint32_t>(unitIndex), palette_[static_cast<std::size_t>(format)]});
      lastFormat = static_cast<int>(format);
    }
  });
  // CRs become LFs only after decoding, so the byte-to-unit mapping above is unchanged.
  std::replace(out, out + written, u'\r', u'\n');
  return written;
}

void RichEditControl::ReleaseText() {
  text_.Release();
  formats_.Release();
  selectionStart_ = selectionEnd_ = 0;
  // With the text and formats empty and the caret at 0, this yields format 0, the default.
  insertionFormat_ = FormatBeforeInsertionPoint();
}

}  // namespace sys
