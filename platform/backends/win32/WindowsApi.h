// Windows' API headers, less the macros whose names the class library and the box's view use for
// their own things (charset constants of the same values, the painter's DrawText, FindResource).
// Include this instead of <windows.h>.
#pragma once

#include <windows.h>
#include <imm.h>
#include <windowsx.h>

#undef ANSI_CHARSET
#undef DEFAULT_CHARSET
#undef SHIFTJIS_CHARSET
#undef HANGEUL_CHARSET
#undef GB2312_CHARSET
#undef CHINESEBIG5_CHARSET
#undef DrawText
#undef FindResource
