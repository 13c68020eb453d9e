// Copied text as an HTML document in UTF-8: one coloured span per colour run, markup characters
// escaped, spaces and tabs kept, line breaks as breaks; the copied part marked as the fragment.
#pragma once

#include <string>
#include <string_view>

#include "ClipboardFormatWriter.h"

namespace sys {

class HtmlWriter final : public ClipboardFormatWriter {
 public:
  explicit HtmlWriter(Sink sink);

  void Add(char32_t character, ColorRef color) override;
  void Finish() override;

  // The header the Windows clipboard's "HTML Format" puts before document (a document this
  // writer made): the byte offsets, from the header's start, of the document's start and end and
  // of the fragment between its StartFragment and EndFragment comments.
  static std::string ClipboardHeader(std::string_view document);

 private:
  bool open_ = false;  // a colour's span is open
  ColorRef color_ = 0;
};

}  // namespace sys
