// Windows of the system bound to C++ objects.
#include "Window.h"

namespace win32 {

Window::~Window() {
  // Null once WM_NCDESTROY has come through Procedure, as when the user closed the window, so
  // there is no window left to destroy.
  if (!handle_) return;
  // The object is going: the window's last messages go to the system's default handling.
  ::SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
  ::DestroyWindow(handle_);
}

void Window::RegisterClassOnce(const wchar_t* className, UINT style, HCURSOR cursor, HICON icon) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // A class already registered in this module is left as it is, so the style, cursor and icon of
  // the first call hold for every later call with the same name.
  if (::GetClassInfoExW(instance, className, &existing)) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = style;
  windowClass.lpfnWndProc = &Window::Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = cursor;
  windowClass.hIcon = icon;
  windowClass.lpszClassName = className;
  ::RegisterClassExW(&windowClass);
}

// Passing this as the creation parameter is how Procedure binds the object at WM_NCCREATE; handle_
// is set there, not from CreateWindowExW's result.
void Window::Create(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, RECT bounds,
                    HWND parent) {
  ::CreateWindowExW(exStyle, className, title, style, bounds.left, bounds.top, bounds.right - bounds.left,
                    bounds.bottom - bounds.top, parent, nullptr, ::GetModuleHandleW(nullptr), this);
}

LRESULT CALLBACK Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->handle_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that come before WM_NCCREATE, or after unbinding, find no object and get the default
  // handling.
  if (!self) return ::DefWindowProcW(window, message, wParam, lParam);
  // The handle is invalid after this message, so the binding is cleared first, and the destructor
  // then skips DestroyWindow.
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->handle_ = nullptr;
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    self->onException_(std::current_exception());  // shown in the error box; the loop goes on
    return 0;
  }
}

}  // namespace win32
