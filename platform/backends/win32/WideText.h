// Conversions between the class library's strings (UTF-8) and Windows' wide strings (UTF-16).
#pragma once

#include <string>
#include <string_view>

namespace win32 {

std::wstring ToWide(std::string_view utf8);
std::string ToUtf8(std::wstring_view wide);

}  // namespace win32
