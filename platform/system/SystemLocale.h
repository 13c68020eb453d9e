// What the system's locale says about character sets.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "CodePage.h"

namespace sys {

// The code page of a font charset (CHINESEBIG5_CHARSET gives 950); Western for charsets
// without a double-byte code page of their own.
CodePageId CodePageOfCharset(std::uint8_t charset);

// The code page of a code set name as the C library spells it ("BIG5", "GBK", "EUC-KR", ...)
// when it is an East Asian multi-byte one other than Japanese: BIG5, BIG5-HKSCS, GBK and GB2312
// (both code page 936), GB18030 and EUC-KR; nothing otherwise.
std::optional<CodePageId> EastAsianCodePageOfCodeSet(std::string_view codeSet);

// The same for a Windows ANSI code page number (936, 949 and 950 are their own; 932, Japanese,
// and every other give nothing).
std::optional<CodePageId> EastAsianCodePageOfAnsiCodePage(unsigned codePage);

// The same for the system's own setting: on Windows its ANSI code page, elsewhere the code set
// of the locale the environment selects (LC_ALL, LC_CTYPE, LANG).
std::optional<CodePageId> SystemEastAsianCodePage();

}  // namespace sys
