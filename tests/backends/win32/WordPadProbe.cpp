// A helper in a process of its own that finds a word processor's rich-edit window (WordPad's) and,
// through messages that cross processes, pastes the clipboard into it and reports its text and
// where its characters stand on the screen.
//
//   markview_wordpad_probe paste            pastes; prints "pasted" once the window holds text
//   markview_wordpad_probe read INDEX...    prints "text UTF-8", "area X Y W H" (the rich edit's
//                                           client area on the screen) and, per INDEX, "char INDEX
//                                           X Y W H": the cell of that character on the screen
// Exits 2 when no rich-edit window is found.
#include <windows.h>

#include <richedit.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

HWND richEdit = nullptr;

BOOL CALLBACK FindRichEditChild(HWND window, LPARAM) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  if (::_wcsnicmp(name, L"RichEdit", 8) == 0) {
    richEdit = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindInTopLevel(HWND window, LPARAM) {
  if (!::IsWindowVisible(window)) return TRUE;
  ::EnumChildWindows(window, FindRichEditChild, 0);
  return richEdit == nullptr;
}

std::wstring Text() {
  const LRESULT length = ::SendMessageW(richEdit, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT got = ::SendMessageW(richEdit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(got));
  return text;
}

std::string Utf8(const std::wstring& text) {
  std::string bytes(text.size() * 4 + 1, '\0');
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                                      static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.resize(static_cast<std::size_t>(n));
  return bytes;
}

// Where the character at index starts on the screen. Given an index rather than a pointer in
// wParam, wine's rich edit returns the point packed in its answer, which needs no memory shared
// between the processes.
POINT CharacterPoint(LONG index) {
  const LRESULT packed = ::SendMessageW(richEdit, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
  POINT point{static_cast<short>(LOWORD(packed)), static_cast<short>(HIWORD(packed))};
  ::ClientToScreen(richEdit, &point);
  return point;
}

int Paste() {
  ::SendMessageW(richEdit, WM_PASTE, 0, 0);
  for (int i = 0; i < 100 && ::SendMessageW(richEdit, WM_GETTEXTLENGTH, 0, 0) == 0; ++i) ::Sleep(100);
  if (::SendMessageW(richEdit, WM_GETTEXTLENGTH, 0, 0) == 0) {
    std::puts("nothing pasted");
    return 1;
  }
  std::puts("pasted");
  return 0;
}

int Read(int count, char** indexes) {
  std::printf("text %s\n", Utf8(Text()).c_str());
  RECT area{};
  ::GetClientRect(richEdit, &area);
  ::MapWindowPoints(richEdit, nullptr, reinterpret_cast<POINT*>(&area), 2);
  std::printf("area %ld %ld %ld %ld\n", area.left, area.top, area.right - area.left, area.bottom - area.top);
  for (int i = 0; i < count; ++i) {
    const LONG index = std::strtol(indexes[i], nullptr, 10);
    const POINT at = CharacterPoint(index);
    const POINT next = CharacterPoint(index + 1);
    // A CJK glyph's cell is about as tall as it is wide; a quarter more takes in the line's
    // descent, which the glyph's ink does not reach.
    const LONG width = next.x - at.x;
    std::printf("char %ld %ld %ld %ld %ld\n", index, at.x, at.y, width, width + width / 4);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  for (int i = 0; i < 100 && !richEdit; ++i) {
    ::EnumWindows(FindInTopLevel, 0);
    if (!richEdit) ::Sleep(100);
  }
  if (!richEdit) {
    std::puts("no rich-edit window");
    return 2;
  }
  if (std::strcmp(argv[1], "paste") == 0) return Paste();
  if (std::strcmp(argv[1], "read") == 0) return Read(argc - 2, argv + 2);
  return 64;
}
