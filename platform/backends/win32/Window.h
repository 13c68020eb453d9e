// A window of the system with a C++ object behind it: messages go to HandleMessage, and an
// exception raised while one is handled goes to the owner's handler instead of unwinding through
// the system's code.
#pragma once

#include "WindowsApi.h"

#include <exception>
#include <functional>

namespace win32 {

class Window {
 public:
  // Where exceptions raised while a message is handled go.
  using ExceptionSink = std::function<void(std::exception_ptr)>;

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  HWND Handle() const { return handle_; }

 protected:
  explicit Window(const ExceptionSink& onException) : onException_(onException) {}

  // Registers className once per process with this class's message procedure.
  static void RegisterClassOnce(const wchar_t* className, UINT style, HCURSOR cursor, HICON icon);
  // Creates the window of className; its messages come to this object from WM_NCCREATE on.
  void Create(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, RECT bounds, HWND parent);

  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(handle_, message, wParam, lParam);
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  const ExceptionSink& onException_;
  HWND handle_ = nullptr;
};

}  // namespace win32
