// Our rich-edit control: selection, formats, replacement and the decoded content for the screen.
#include "RichEditControl.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace win {

RichEditControl::RichEditControl(ColorRef defaultColor, std::size_t textLimit)
    : palette_{defaultColor}, textLimit_(textLimit) {}

void RichEditControl::SetSelection(std::int32_t start, std::int32_t end) {
  const std::size_t length = text_.Length();
  const std::size_t last = end < 0 ? length : std::min<std::size_t>(static_cast<std::size_t>(end), length);
  const std::size_t first = start < 0 ? last : std::min<std::size_t>(static_cast<std::size_t>(start), length);
  selectionStart_ = std::min(first, last);
  selectionEnd_ = std::max(first, last);
  insertionFormat_ = FormatBeforeInsertionPoint();
}

// An insertion point takes the format of the character before it; at the very start, that of the
// first character; in an empty control, the default. A selection takes its first character's.
RichEditControl::FormatIndex RichEditControl::FormatBeforeInsertionPoint() const {
  if (selectionStart_ < selectionEnd_) return formats_.At(selectionStart_);
  if (selectionStart_ > 0) return formats_.At(selectionStart_ - 1);
  return formats_.Length() > 0 ? formats_.At(0) : FormatIndex{0};
}

void RichEditControl::SetSelectionColor(ColorRef color) {
  const FormatIndex format = FormatOf(color);
  for (std::size_t i = selectionStart_; i < selectionEnd_; ++i) formats_.Set(i, format);
  insertionFormat_ = format;
}

void RichEditControl::ReplaceSelection(const char* text) {
  // Text of one character is the common case (the loader inserts byte by byte): the library's
  // strlen reads it with a vector load that cannot be forwarded from the byte stores that have
  // just written it, a stall that cost more than all the rest of the insertion.
  const std::size_t wanted = text[0] == '\0' ? 0 : text[1] == '\0' ? 1 : std::strlen(text);
  text_.Erase(selectionStart_, selectionEnd_);
  formats_.Erase(selectionStart_, selectionEnd_);
  const std::size_t room = textLimit_ - std::min(textLimit_, text_.Length());
  const std::size_t count = std::min(wanted, room);
  text_.Insert(selectionStart_, text, count);
  formats_.InsertFill(selectionStart_, count, insertionFormat_);
  selectionStart_ += count;
  selectionEnd_ = selectionStart_;
}

RichEditControl::FormatIndex RichEditControl::FormatOf(ColorRef color) {
  const auto found = std::find(palette_.begin(), palette_.end(), color);
  if (found != palette_.end()) return static_cast<FormatIndex>(found - palette_.begin());
  // Formats are only ever set by program code, from a handful of colours.
  if (palette_.size() > 255) throw std::length_error("rich-edit control: more than 256 distinct formats");
  palette_.push_back(color);
  return static_cast<FormatIndex>(palette_.size() - 1);
}

std::string RichEditControl::Text() const {
  std::string text(text_.Length(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = text_.At(i);
  return text;
}

std::size_t RichEditControl::DecodeForScreen(const CodePage& codePage, char16_t* out, std::vector<ColorRun>& runs) {
  const std::span<const char> bytes = text_.Contiguous();
  const std::span<const FormatIndex> formats = formats_.Contiguous();
  runs.clear();
  int lastFormat = -1;
  const std::size_t written = codePage.Decode(bytes, out, [&](std::size_t byteIndex, std::size_t unitIndex) {
    const FormatIndex format = formats[byteIndex];
    if (format != lastFormat) {
      runs.push_back({unitIndex, palette_[format]});
      lastFormat = format;
    }
  });
  std::replace(out, out + written, u'\r', u'\n');
  return written;
}

}  // namespace win
