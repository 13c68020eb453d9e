// The system's East Asian code page, from Windows' ANSI code page.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "SystemLocale.h"

namespace sys {

std::optional<CodePageId> SystemEastAsianCodePage() { return EastAsianCodePageOfAnsiCodePage(::GetACP()); }

}  // namespace sys
