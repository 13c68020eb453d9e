// How one fuzz input is taken apart: the reader's buffer size, the box's text limit, the loader's
// last position, the code page the screen shows the bytes in, and the bytes of 1.txt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CodePage.h"

class FuzzCase {
 public:
  // Byte 0: bits 0-4 give the reader's buffer size (0: the reader's default; 1 is below the
  // reader's minimum on purpose), bits 5-7 the code page (0-3: 950, 4: 951, 5: 936, 6: 949,
  // 7: 932). Byte 1: even leaves the control's own text limit, odd b sets MaxLength b / 2 + 1.
  // Byte 2: even leaves the loader's last position at its default, odd b makes it b / 2. The
  // rest is the file. Header bytes the input lacks count as 0.
  FuzzCase(const std::uint8_t* data, std::size_t size);

  std::size_t BufferSize() const { return bufferSize_; }
  int MaxLength() const { return maxLength_; }
  std::int32_t LastPosition() const { return lastPosition_; }
  sys::CodePageId CodePage() const { return codePage_; }
  std::string_view FileBytes() const { return fileBytes_; }

 private:
  std::size_t bufferSize_;
  int maxLength_;
  std::int32_t lastPosition_;
  sys::CodePageId codePage_;
  std::string_view fileBytes_;
};
