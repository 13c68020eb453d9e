// The code-page converter over iconv.
#include <iconv.h>

#include <stdexcept>

#include "CodePageConverter.h"

namespace sys {
namespace {

// Maps each id to its iconv name. An id outside the enumerators leaves the switch and throws
// std::invalid_argument before any handle is opened.
const char* IconvName(CodePageId id) {
  switch (id) {
    case CodePageId::kWestern: return "CP1252";
    case CodePageId::kJapanese: return "CP932";
    case CodePageId::kSimplifiedChinese: return "CP936";
    case CodePageId::kKorean: return "CP949";
    case CodePageId::kTraditionalChinese: return "CP950";
    case CodePageId::kTraditionalChineseHkscs: return "BIG5-HKSCS";
    case CodePageId::kGb18030: return "GB18030";
  }
  throw std::invalid_argument("unknown code page");
}

}  // namespace

CodePageConverter::CodePageConverter(CodePageId id) {
  const char* const from = IconvName(id);
  // UTF-16LE writes no byte order mark, so the output is read in byte pairs, low byte first.
  const iconv_t handle = iconv_open("UTF-16LE", from);
  if (handle == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert ") + from);
  handle_ = handle;
}

CodePageConverter::~CodePageConverter() { iconv_close(static_cast<iconv_t>(handle_)); }

std::u16string CodePageConverter::Convert(const unsigned char* bytes, std::size_t count) {
  // Resetting first keeps shift state or a partial sequence left by an earlier call from affecting
  // this one.
  iconv(static_cast<iconv_t>(handle_), nullptr, nullptr, nullptr, nullptr);
  char input[4];
  for (std::size_t i = 0; i < count; ++i) input[i] = static_cast<char>(bytes[i]);
  char output[16];
  char* in = input;
  char* outPointer = output;
  std::size_t inLeft = count;
  std::size_t outLeft = sizeof output;
  // Leftover input means iconv did not take all bytes as one sequence, so the result is empty as
  // the header promises.
  if (iconv(static_cast<iconv_t>(handle_), &in, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return {};
  // Some decoders keep a character back until they are flushed.
  if (iconv(static_cast<iconv_t>(handle_), nullptr, nullptr, &outPointer, &outLeft) == static_cast<std::size_t>(-1)) return {};
  std::u16string units;
  // Only whole byte pairs become units; an odd trailing byte is ignored.
  for (char* p = output; p + 1 < outPointer; p += 2) {
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8));
  }
  return units;
}

}  // namespace sys
