// Where sentences begin and end in a stretch of decoded text, as Unicode's sentence boundaries put
// them for the marks the box's text uses: a sentence takes the terminators that end it (. ! ? and
// the wide 。！？!?), the closing marks and spaces after them, and a line break after those; a
// line break alone ends one too. A full stop ends none where Unicode's rules keep it inside: before
// a digit (3.14), between capitals (U.S.A), before a word in lower case (e.g. this).
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace box {

class SentenceBreaks {
 public:
  // The sentence holding text[index] as [start, end); the stretch's own ends count as sentence
  // ends. An index past the text means its last character; empty text gives {0, 0}.
  static std::pair<std::size_t, std::size_t> Around(std::u32string_view text, std::size_t index);
  // Where the sentence starting at from ends.
  static std::size_t EndOf(std::u32string_view text, std::size_t from);
};

}  // namespace box
