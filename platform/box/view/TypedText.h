// Which typed characters are text, written once for every backend: what a key or an input method
// gives, one UTF-16 unit at a time or several, made into the text the box types.
#pragma once

#include <string>
#include <string_view>

namespace box {

class TypedText {
 public:
  // The text among units: control characters (C0, DEL, C1) are dropped, except the tab; a high
  // surrogate is held until the low one that completes it comes, in this call or the next, and a
  // half without its other half is dropped.
  std::u16string Take(std::u16string_view units);

 private:
  char16_t highSurrogate_ = 0;  // waiting for its low surrogate
};

}  // namespace box
