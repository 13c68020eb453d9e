// Our rich-edit control: byte text with one character format (a colour) per byte, a selection,
// the three messages, a text limit, and the decoded content for the screen.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CodePage.h"
#include "ColorRef.h"
#include "GapBuffer.h"
#include "RichEditMessages.h"

namespace sys {

// A stretch of decoded text in one colour; it runs from start to the next run's start.
struct ColorRun {
  std::uint32_t start;  // in UTF-16 units of the decoded text, which the text limit keeps below 2^32
  ColorRef color;
  friend bool operator==(const ColorRun&, const ColorRun&) = default;
};

class RichEditControl final : public RichEditMessages {
 public:
  // The text limit the control has when its owner sets none: 256 MiB of bytes.
  static constexpr std::size_t kDefaultTextLimit = std::size_t{256} << 20;
  // The most any owner may set: positions of the decoded text must fit ColorRun::start.
  static constexpr std::size_t kLargestTextLimit = std::size_t{1} << 31;

  // textLimit is capped at kLargestTextLimit.
  explicit RichEditControl(ColorRef defaultColor, std::size_t textLimit = kDefaultTextLimit);

  // The messages. An insertion point, and one character into it, are what loading and typing do
  // byte after byte: those cases are handled here, inline, where a caller that knows this class
  // gets them without a call; everything else goes to the general code.
  void SetSelection(std::int32_t start, std::int32_t end) override {
    if (start != end || start < 0) return SetRange(start, end);
    selectionStart_ = selectionEnd_ = std::min(static_cast<std::size_t>(start), text_.Length());
    insertionFormat_ = FormatBeforeInsertionPoint();
  }
  void SetSelectionColor(ColorRef color) override;
  void ReplaceSelection(const char* text) override {
    if (selectionStart_ != selectionEnd_ || text[0] == '\0' || text[1] != '\0') return Replace(text);
    if (text_.Length() >= textLimit_) return;
    text_.InsertOne(selectionStart_, static_cast<TextByte>(text[0]));
    formats_.InsertOne(selectionStart_, insertionFormat_);
    selectionEnd_ = ++selectionStart_;
  }

  std::size_t Length() const { return text_.Length(); }
  std::size_t TextLimit() const { return textLimit_; }
  bool Full() const { return text_.Length() >= textLimit_; }
  std::size_t SelectionStart() const { return selectionStart_; }
  std::size_t SelectionEnd() const { return selectionEnd_; }
  ColorRef DefaultColor() const { return palette_[0]; }
  ColorRef InsertionColor() const { return palette_[static_cast<std::size_t>(insertionFormat_)]; }

  // The byte at index and its colour; index must be below Length().
  char ByteAt(std::size_t index) const { return static_cast<char>(text_.At(index)); }
  ColorRef ColorAt(std::size_t index) const { return palette_[static_cast<std::size_t>(formats_.At(index))]; }
  std::string Text() const;

  // The text decoded with codePage into out, which needs room for Length() units; a CR becomes a
  // line break (LF). Every character takes the colour of its first byte; runs gets one entry per
  // change of colour, the first at 0. Returns the number of units written.
  std::size_t DecodeForScreen(const CodePage& codePage, char16_t* out, std::vector<ColorRun>& runs);

  // Empties the control and gives its memory back, keeping its formats and limit: for a screen
  // that has taken the decoded text over, and holds it and its edits from then on.
  void ReleaseText();

 private:
  // The buffers hold these rather than plain chars: a store of a char may change any object, so
  // after each one the compiler would have to read the buffers' positions and sizes anew.
  enum class TextByte : char {};
  enum class FormatIndex : std::uint8_t {};  // into palette_

  void SetRange(std::int32_t start, std::int32_t end);
  void Replace(const char* text);
  FormatIndex FormatOf(ColorRef color);

  // An insertion point takes the format of the character before it; at the very start, that of
  // the first character; in an empty control, the default. A selection takes its first
  // character's.
  FormatIndex FormatBeforeInsertionPoint() const {
    if (selectionStart_ < selectionEnd_) return formats_.At(selectionStart_);
    if (selectionStart_ > 0) return formats_.At(selectionStart_ - 1);
    return formats_.Length() > 0 ? formats_.At(0) : FormatIndex{0};
  }

  GapBuffer<TextByte> text_;
  GapBuffer<FormatIndex> formats_;          // one per byte of text_
  std::vector<ColorRef> palette_;           // the distinct formats; [0] is the default
  std::size_t textLimit_;
  std::size_t selectionStart_ = 0;
  std::size_t selectionEnd_ = 0;
  FormatIndex insertionFormat_{0};
};

}  // namespace sys
