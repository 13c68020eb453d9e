// Offsets as a platform's accessibility interface counts them (AT-SPI: characters, i.e. code
// points; Windows: UTF-16 units) and the control's byte positions, both ways, found from character
// starts kept every few thousand bytes as far as anything asked.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "RichEditControl.h"

namespace box {

class AccessibleOffsets {
 public:
  // What an offset counts.
  enum class Unit { kUtf16, kCodePoint };
  // A character's first byte and its offset.
  struct Located {
    std::size_t byte;
    int offset;
  };

  AccessibleOffsets(const RichEditControl& control, const sys::CodePage& codePage, Unit unit)
      : control_(control), codePage_(codePage), unit_(unit) {}

  // How many offsets units (UTF-16) make.
  int CountOf(std::u16string_view units) const;

  // The character holding byteLimit, or the one holding offsetLimit, whichever comes first; the
  // end of the text when neither is in it.
  Located Walk(std::size_t byteLimit, int offsetLimit);
  // An offset inside a character means its start.
  std::size_t ByteOf(int offset);
  int OffsetOf(std::size_t byte);
  int Length();

  // The text changed from position on: what was found there, and its length, no longer hold.
  void ForgetFrom(std::size_t position);
  // The length if known without walking; the length a caller worked out from a change.
  std::optional<int> KnownLength() const { return length_; }
  void SetKnownLength(int length) { length_ = length; }

 private:
  Located NearestKnownStart(std::size_t byteLimit, int offsetLimit) const;

  const RichEditControl& control_;
  const sys::CodePage& codePage_;
  Unit unit_;
  // Character starts with their offsets, every few thousand bytes from the start, as far as
  // anything asked; recent_ is the last one found, for edits that follow each other.
  std::vector<Located> marks_{{0, 0}};
  std::optional<Located> recent_;
  std::optional<int> length_;
};

}  // namespace box
