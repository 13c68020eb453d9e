// A client of another process reading the box's accessible object as a screen reader would:
// finds the window captioned Form1 and its box, asks oleacc for the box's object, and prints its
// role, name, state and value (UTF-8, one line each; the value's line breaks as \r\n escapes).
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text, UINT length) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr, nullptr);
  std::string escaped;
  for (char c : out) escaped += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return escaped;
}

std::string Take(BSTR text) {
  std::string out = text ? Utf8(text, ::SysStringLen(text)) : std::string();
  ::SysFreeString(text);
  return out;
}

}  // namespace

int main() {
  ::CoInitialize(nullptr);
  const HWND form = ::FindWindowW(nullptr, L"Form1");
  const HWND box = ::FindWindowExW(form, nullptr, L"MarkviewRichEdit", nullptr);
  if (!box) {
    std::puts("error no box");
    return 2;
  }
  IAccessible* accessible = nullptr;
  const HRESULT found = ::AccessibleObjectFromWindow(box, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                     reinterpret_cast<void**>(&accessible));
  if (found != S_OK || !accessible) {
    std::printf("error AccessibleObjectFromWindow %lx\n", static_cast<unsigned long>(found));
    return 3;
  }
  VARIANT self;
  ::VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  VARIANT role;
  ::VariantInit(&role);
  accessible->get_accRole(self, &role);
  std::printf("role %ld\n", role.lVal);
  BSTR name = nullptr;
  accessible->get_accName(self, &name);
  std::printf("name %s\n", Take(name).c_str());
  VARIANT state;
  ::VariantInit(&state);
  accessible->get_accState(self, &state);
  std::printf("focusable %d\n", (state.lVal & STATE_SYSTEM_FOCUSABLE) != 0);
  BSTR value = nullptr;
  accessible->get_accValue(self, &value);
  std::printf("value %s\n", Take(value).c_str());
  accessible->Release();
  ::CoUninitialize();
  return 0;
}
