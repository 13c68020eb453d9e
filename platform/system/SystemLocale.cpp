// Charsets, code sets and code pages.
#include "SystemLocale.h"

#include <array>
#include <utility>

namespace sys {

// Any charset not listed, known or not, falls back to Western.
CodePageId CodePageOfCharset(std::uint8_t charset) {
  switch (charset) {
    case 128: return CodePageId::kJapanese;
    case 129: return CodePageId::kKorean;
    case 134: return CodePageId::kSimplifiedChinese;
    case 136: return CodePageId::kTraditionalChinese;
    default: return CodePageId::kWestern;
  }
}

std::optional<CodePageId> EastAsianCodePageOfCodeSet(std::string_view codeSet) {
  // Names must match exactly, with case: "gbk" or "BIG5HKSCS" give nothing. GBK and GB2312 share
  // one code page.
  static constexpr std::array<std::pair<std::string_view, CodePageId>, 6> kCodeSets{{
      {"BIG5", CodePageId::kTraditionalChinese},
      {"BIG5-HKSCS", CodePageId::kTraditionalChineseHkscs},
      {"GBK", CodePageId::kSimplifiedChinese},
      {"GB2312", CodePageId::kSimplifiedChinese},
      {"GB18030", CodePageId::kGb18030},
      {"EUC-KR", CodePageId::kKorean},
  }};
  for (const auto& [name, codePage] : kCodeSets) {
    if (name == codeSet) return codePage;
  }
  return std::nullopt;
}

// Every number but these three, Japanese 932 among them, gives nothing.
std::optional<CodePageId> EastAsianCodePageOfAnsiCodePage(unsigned codePage) {
  switch (codePage) {
    case 936: return CodePageId::kSimplifiedChinese;
    case 949: return CodePageId::kKorean;
    case 950: return CodePageId::kTraditionalChinese;
    default: return std::nullopt;
  }
}

}  // namespace sys
