// The code-page converter over Windows' own code-page tables (MultiByteToWideChar).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdexcept>
#include <string>

#include "CodePageConverter.h"

namespace sys {
namespace {

// Windows has no code page of its own for Big5 with the HKSCS extensions: its Big5 tables,
// which HKSCS extends, stand in for them.
unsigned SystemCodePage(CodePageId id) {
  return id == CodePageId::kTraditionalChineseHkscs ? static_cast<unsigned>(CodePageId::kTraditionalChinese)
                                                    : static_cast<unsigned>(id);
}

}  // namespace

CodePageConverter::CodePageConverter(CodePageId id) : codePage_(SystemCodePage(id)) {
  if (!::IsValidCodePage(codePage_)) {
    throw std::runtime_error("the system cannot convert code page " + std::to_string(codePage_));
  }
}

CodePageConverter::~CodePageConverter() = default;

std::u16string CodePageConverter::Convert(const unsigned char* bytes, std::size_t count) {
  wchar_t output[8];
  // MB_ERR_INVALID_CHARS: a sequence that does not decode fails instead of giving the default
  // character, so that it cannot be told from a real one.
  const int written = ::MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes),
                                            static_cast<int>(count), output, 8);
  if (written <= 0) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(output), static_cast<std::size_t>(written));
}

}  // namespace sys
