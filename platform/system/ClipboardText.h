// A stretch of the box's text as it goes to the clipboard: its bytes and colours taken at the
// moment of copying, turned into Unicode text or HTML only when some program asks for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "ColorRef.h"
#include "RichEditControl.h"

namespace sys {

class ClipboardText {
 public:
  // Takes [begin, end) of control's text, to be decoded with codePage.
  ClipboardText(const RichEditControl& control, std::size_t begin, std::size_t end, const CodePage& codePage);

  bool Empty() const { return bytes_.empty(); }
  // The most UTF-16 units Text writes.
  std::size_t UnitBound() const { return bytes_.size(); }
  // The text decoded into out (room for UnitBound() units), every line break as LF; returns the
  // number of units written.
  std::size_t Text(char16_t* out) const;
  // The text as an HTML fragment with its colours, in pieces to sink.
  void Html(const std::function<void(std::string_view)>& sink) const;

 private:
  struct Run {
    std::uint32_t length;
    ColorRef color;
  };
  std::string bytes_;
  std::vector<Run> runs_;
  const CodePage& codePage_;
};

}  // namespace sys
