// A program of its own reading the clipboard as another Windows program pastes: prints the owner
// window's class, then the Unicode text, the fragment of "HTML Format" (by its header's offsets) and
// the "Rich Text Format" document, one line each, UTF-8 with line breaks as \r and \n escapes;
// "none" for a format the clipboard does not give.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::string Escaped(std::string_view text) {
  std::string escaped;
  for (char c : text) escaped += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return escaped;
}

std::string Utf8(std::wstring_view text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// The clipboard's data in format, up to its terminating NUL and never past its block; none when the
// clipboard does not give it (asking makes its owner render it).
bool Data(UINT format, std::string& bytes) {
  const HANDLE memory = ::GetClipboardData(format);
  if (!memory) return false;
  const auto* data = static_cast<const char*>(::GlobalLock(memory));
  if (!data) return false;
  const std::size_t size = ::GlobalSize(memory);
  if (format == CF_UNICODETEXT) {
    const std::wstring_view units(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
    bytes = Utf8(units.substr(0, units.find(L'\0')));
  } else {
    const std::string_view all(data, size);
    bytes = all.substr(0, all.find('\0'));
  }
  ::GlobalUnlock(memory);
  return true;
}

// The part of "HTML Format" between the StartFragment and EndFragment offsets its header gives.
std::string Fragment(const std::string& html) {
  const auto offset = [&html](std::string_view name) -> std::size_t {
    const std::size_t at = html.find(std::string(name) + ":");
    return at == std::string::npos ? std::string::npos : std::stoul(html.substr(at + name.size() + 1, 10));
  };
  const std::size_t start = offset("StartFragment");
  const std::size_t end = offset("EndFragment");
  if (start == std::string::npos || end == std::string::npos || start > end || end > html.size()) return "bad header";
  return html.substr(start, end - start);
}

}  // namespace

int main() {
  // Another program may hold the clipboard for a moment.
  bool open = false;
  for (int tries = 0; tries < 50 && !(open = ::OpenClipboard(nullptr) != FALSE); ++tries) ::Sleep(100);
  if (!open) {
    std::puts("error clipboard busy");
    return 2;
  }
  wchar_t ownerClass[64] = L"";
  if (const HWND owner = ::GetClipboardOwner()) ::GetClassNameW(owner, ownerClass, 64);
  std::printf("owner %s\n", Utf8(ownerClass).c_str());
  std::string text, html, rtf;
  std::printf("text %s\n", Data(CF_UNICODETEXT, text) ? Escaped(text).c_str() : "none");
  std::printf("html %s\n", Data(::RegisterClipboardFormatW(L"HTML Format"), html) ? Escaped(Fragment(html)).c_str() : "none");
  std::printf("rtf %s\n", Data(::RegisterClipboardFormatW(L"Rich Text Format"), rtf) ? Escaped(rtf).c_str() : "none");
  ::CloseClipboard();
  return 0;
}
