// Typed text: the characters that are text, surrogate halves joined.
#include "TypedText.h"

namespace box {
namespace {

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsControl(char16_t unit) { return (unit < 0x20 && unit != u'\t') || (unit >= 0x7F && unit <= 0x9F); }

}  // namespace

std::u16string TypedText::Take(std::u16string_view units) {
  std::u16string text;
  for (const char16_t unit : units) {
    if (IsHigh(unit)) {
      highSurrogate_ = unit;  // a high surrogate after another: the first had no low one
      continue;
    }
    if (IsLow(unit)) {
      if (highSurrogate_ != 0) {
        text += highSurrogate_;
        text += unit;
      }
      highSurrogate_ = 0;
      continue;
    }
    highSurrogate_ = 0;
    if (!IsControl(unit)) text += unit;
  }
  return text;
}

}  // namespace box
