// Taking a fuzz input apart into the loader's settings and the file's bytes.
#include "FuzzCase.h"

#include <limits>

#include "TextModeReader.h"

namespace {

// Only the first three bytes are settings, so an input of three bytes or fewer gives an empty
// file.
constexpr std::size_t kHeaderSize = 3;

// The low five bits give 1 to 31 bytes, and 0 picks the reader's default: 0x41 gives 1 and 0x60
// gives the default.
std::size_t BufferSizeOf(std::uint8_t choice) {
  const std::size_t size = choice & 0x1F;
  return size == 0 ? sys::TextModeReader::kBufferSize : size;
}

// Only the top three bits count, so 0x60 gives 3, which is GB18030, and 0 to 2 fall to the
// default.
sys::CodePageId CodePageOf(std::uint8_t choice) {
  switch (choice >> 5) {
    case 3: return sys::CodePageId::kGb18030;
    case 4: return sys::CodePageId::kTraditionalChineseHkscs;
    case 5: return sys::CodePageId::kSimplifiedChinese;
    case 6: return sys::CodePageId::kKorean;
    case 7: return sys::CodePageId::kJapanese;
    default: return sys::CodePageId::kTraditionalChinese;  // the page the program shows 1.txt in
  }
}

// For example, 1 gives 1 and 255 gives 128, while an even 0 leaves the control's limit.
int MaxLengthOf(std::uint8_t choice) { return (choice & 1) != 0 ? choice / 2 + 1 : 0; }

// For example, 1 gives 0, so only position 0 is read, and 255 gives 127; an even byte gives
// INT32_MAX, which no input reaches.
std::int32_t LastPositionOf(std::uint8_t choice) {
  return (choice & 1) != 0 ? choice / 2 : std::numeric_limits<std::int32_t>::max();
}

}  // namespace

// fileBytes_ views data without copying it, so it is valid only while the caller's buffer lives.
FuzzCase::FuzzCase(const std::uint8_t* data, std::size_t size)
    : bufferSize_(BufferSizeOf(size > 0 ? data[0] : 0)),
      maxLength_(MaxLengthOf(size > 1 ? data[1] : 0)),
      lastPosition_(LastPositionOf(size > 2 ? data[2] : 0)),
      codePage_(CodePageOf(size > 0 ? data[0] : 0)),
      fileBytes_(size > kHeaderSize ? std::string_view(reinterpret_cast<const char*>(data) + kHeaderSize, size - kHeaderSize)
                                    : std::string_view()) {}
