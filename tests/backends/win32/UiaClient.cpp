// A UI Automation client in a process of its own, as a screen reader would be: finds the window
// captioned Form1 and its box, asks UI Automation's core for the box's node, and prints its control
// type, name and value (UTF-8, one line each; line breaks as \r\n escapes), or "error CALL HRESULT"
// for each call the system does not answer.
#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <string>

namespace {

DECLARE_HANDLE(Node);
using NodeFromHandle = HRESULT(WINAPI*)(HWND, Node*);
using GetPropertyValue = HRESULT(WINAPI*)(Node, int, VARIANT*);
using NodeRelease = BOOL(WINAPI*)(Node);

std::string Utf8(const wchar_t* text, UINT length) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr, nullptr);
  std::string escaped;
  for (char c : out) escaped += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return escaped;
}

void PrintProperty(GetPropertyValue get, Node node, int property, const char* label) {
  VARIANT value;
  ::VariantInit(&value);
  const HRESULT result = get(node, property, &value);
  if (FAILED(result)) {
    std::printf("error %s %lx\n", label, static_cast<unsigned long>(result));
  } else if (value.vt == VT_I4) {
    std::printf("%s %ld\n", label, value.lVal);
  } else if (value.vt == VT_BSTR) {
    std::printf("%s %s\n", label, Utf8(value.bstrVal, ::SysStringLen(value.bstrVal)).c_str());
  } else {
    std::printf("%s <type %d>\n", label, value.vt);
  }
  ::VariantClear(&value);
}

}  // namespace

int main() {
  ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const HMODULE library = ::LoadLibraryW(L"uiautomationcore.dll");
  const auto nodeFromHandle = reinterpret_cast<NodeFromHandle>(reinterpret_cast<void (*)()>(::GetProcAddress(library, "UiaNodeFromHandle")));
  const auto getPropertyValue = reinterpret_cast<GetPropertyValue>(reinterpret_cast<void (*)()>(::GetProcAddress(library, "UiaGetPropertyValue")));
  const auto nodeRelease = reinterpret_cast<NodeRelease>(reinterpret_cast<void (*)()>(::GetProcAddress(library, "UiaNodeRelease")));
  if (!nodeFromHandle || !getPropertyValue || !nodeRelease) {
    std::puts("error no UI Automation core");
    return 2;
  }
  const HWND form = ::FindWindowW(nullptr, L"Form1");
  const HWND box = ::FindWindowExW(form, nullptr, L"MarkviewRichEdit", nullptr);
  if (!box) {
    std::puts("error no box");
    return 2;
  }
  Node node = nullptr;
  const HRESULT found = nodeFromHandle(box, &node);
  if (FAILED(found) || !node) {
    std::printf("error UiaNodeFromHandle %lx\n", static_cast<unsigned long>(found));
    return 3;
  }
  PrintProperty(getPropertyValue, node, 30003, "controltype");
  PrintProperty(getPropertyValue, node, 30005, "name");
  PrintProperty(getPropertyValue, node, 30045, "value");
  nodeRelease(node);
  ::CoUninitialize();
  return 0;
}
