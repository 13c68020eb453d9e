// The box's shared rules: text area, tab stops, line breaks of text from outside.
#include "BoxRules.h"

#include <algorithm>

namespace box {

BoxRules::Area BoxRules::TextArea(double width, double height) {
  return Area{kTextMargin, kTextMargin, std::max(0.0, width - 2 * kTextMargin - kCaretRoom),
              std::max(0.0, height - 2 * kTextMargin)};
}

std::u16string BoxRules::PastedText(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      result += u'\n';
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (text[i] != u'\0') {
      result += text[i];
    }
  }
  return result;
}

}  // namespace box
