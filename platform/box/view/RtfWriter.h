// Copied text as an RTF document: a font table naming the box's face and the charset of the code
// page the text was decoded from, a colour table of the copied colours and a colour change where
// the colour changes. The document itself is ASCII: every other character is written as RTF's
// Unicode escape, followed by the code page's own bytes for it (as hexadecimal escapes) for
// readers that know no Unicode, or '?' where the code page has no bytes of its own for it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "ClipboardFormatWriter.h"
#include "ColorLookup.h"
#include "CodePage.h"

namespace box {

// The face and size the text is shown in.
struct RtfFont {
  std::string face = "MS Sans Serif";  // UTF-8
  double points = 8;
};

class RtfWriter final : public ClipboardFormatWriter {
 public:
  // colors: the colour table, in order (a colour listed again is left out); every colour Add is
  // given must be in it. codePage: the one the text was decoded from.
  RtfWriter(Sink sink, std::span<const sys::ColorRef> colors, const RtfFont& font, sys::CodePageId codePage);

  // A character without bytes of its own in the code page: '?' for readers without Unicode.
  void Add(char32_t character, sys::ColorRef color) override { AddDecoded(character, color, {}); }
  void AddDecoded(char32_t character, sys::ColorRef color, std::string_view bytes) override;
  void Finish() override;

  // RTF's charset number for a code page's text, and the ANSI code page a reader takes \'hh in.
  static int CharsetOf(sys::CodePageId codePage);
  static int AnsiCodePageOf(sys::CodePageId codePage);

 private:
  // The control word that changes to color: \cf and its number in the colour table, from 1 (0 is
  // the reader's default).
  const std::string& ColorChange(sys::ColorRef color) const;
  void AddFontTable(const RtfFont& font, sys::CodePageId codePage);
  // A character beyond ASCII: its UTF-16 units as \uN, the last followed by fallback.
  void AddEscaped(char32_t character, std::string_view fallback);
  void AddUnicodeEscape(char16_t unit, std::size_t fallbackLength);

  ColorLookup<std::string> colorChanges_;
  bool colored_ = false;  // a colour was set
  sys::ColorRef color_ = 0;
  std::size_t skipCount_ = 1;  // the \ucN in force: what a Unicode reader skips after \uN
};

}  // namespace box
