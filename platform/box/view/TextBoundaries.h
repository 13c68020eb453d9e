// Where characters and words begin and end in the box's text: steps over whole (multi-byte)
// characters, words as runs of one character class within a paragraph, and word motions.
#pragma once

#include <cstddef>
#include <utility>

#include "CodePage.h"
#include "LayoutCache.h"
#include "RichEditControl.h"

namespace box {

class TextBoundaries {
 public:
  TextBoundaries(const RichEditControl& control, const sys::CodePage& codePage, LayoutCache& layout)
      : control_(control), codePage_(codePage), layout_(layout) {}

  std::size_t PreviousCharacter(std::size_t position);
  std::size_t NextCharacter(std::size_t position);
  std::size_t WordLeft(std::size_t position);
  std::size_t WordRight(std::size_t position);
  // The run of characters of one class around position, within its paragraph.
  std::pair<std::size_t, std::size_t> WordAround(std::size_t position);
  // The same, with the spaces that follow it in its paragraph.
  std::pair<std::size_t, std::size_t> WordAndSpacesAfter(std::size_t position);

 private:
  const RichEditControl& control_;
  const sys::CodePage& codePage_;
  LayoutCache& layout_;
};

}  // namespace box
