// Copied text as an HTML document in UTF-8: a style sheet at the fragment's start gives each
// copied colour an element of its own (c1, c2, ... in the order the colours are listed), and each
// colour run is one such element, so that a run costs nine bytes of markup whatever its colour;
// markup characters escaped, spaces and tabs kept, line breaks as breaks; the copied part marked
// as the fragment.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "ClipboardFormatWriter.h"
#include "ColorLookup.h"

namespace box {

class HtmlWriter final : public ClipboardFormatWriter {
 public:
  // colors: the style sheet's colours, in order (a colour listed again is left out); every colour
  // Add is given must be in it.
  HtmlWriter(Sink sink, std::span<const sys::ColorRef> colors);

  void Add(char32_t character, sys::ColorRef color) override;
  // HTML has no use for the code page's bytes.
  void AddDecoded(char32_t character, sys::ColorRef color, std::string_view) override { Add(character, color); }
  void Finish() override;

  // The most bytes a document of text can take: text of bytes bytes in the code page (no byte
  // makes more than six bytes of HTML, "&quot;"), with runs colour runs and colors colours (at
  // most 256, the control's limit).
  static std::size_t SizeBound(std::size_t bytes, std::size_t runs, std::size_t colors);

  // The header the Windows clipboard's "HTML Format" puts before document (a document this
  // writer made): the byte offsets, from the header's start, of the document's start and end and
  // of the fragment between its StartFragment and EndFragment comments.
  static std::string ClipboardHeader(std::string_view document);

 private:
  // The start and end tags of a colour's element: c and its number in the style sheet, from 1.
  struct Tags {
    std::string start, end;
  };

  ColorLookup<Tags> elements_;
  const Tags* open_ = nullptr;  // the open colour's element, if one is open
  sys::ColorRef color_ = 0;
};

}  // namespace box
