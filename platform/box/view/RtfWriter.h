// Copied text as an RTF document: a colour table of the copied colours and a colour change where
// the colour changes; the document itself is ASCII, every other character written as RTF's
// Unicode escape with '?' for readers that know no Unicode, so no code page is needed.
#pragma once

#include <cstddef>
#include <span>
#include <unordered_map>

#include "ClipboardFormatWriter.h"

namespace sys {

class RtfWriter final : public ClipboardFormatWriter {
 public:
  // colors: the colour table, in order (a colour listed again is left out); every colour Add is given must be in it.
  RtfWriter(Sink sink, std::span<const ColorRef> colors);

  void Add(char32_t character, ColorRef color) override;
  void Finish() override;

 private:
  // The colour table's number for color: 1 for the first (0 is the reader's default).
  std::size_t ColorNumber(ColorRef color) const;
  void AddUnit(char16_t unit);

  std::unordered_map<ColorRef, std::size_t> numbers_;
  bool colored_ = false;  // a colour was set
  ColorRef color_ = 0;
};

}  // namespace sys
