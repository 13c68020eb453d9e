// Windows bound to C++ objects: an exception raised while a message is handled goes to the owner's
// handler, the message's sender carries on, and the next message is handled as usual.
#include "WindowsApi.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Window.h"

namespace {

constexpr UINT kThrow = WM_APP + 1;
constexpr UINT kAnswer = WM_APP + 2;

// A top-level window that throws on kThrow and answers 42 to kAnswer.
class ThrowingWindow final : public win32::Window {
 public:
  explicit ThrowingWindow(const ExceptionSink& onException) : Window(onException) {
    RegisterClassOnce(L"MarkviewTestWindow", 0, nullptr, nullptr);
    Create(0, L"MarkviewTestWindow", L"test", WS_OVERLAPPEDWINDOW, RECT{0, 0, 100, 100}, nullptr);
  }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kThrow) throw std::runtime_error("raised in a handler");
    if (message == kAnswer) return 42;
    return Default(message, wParam, lParam);
  }
};

TEST(Window, ExceptionFromAHandlerGoesToTheOwnersHandlerAndHandlingGoesOn) {
  std::vector<std::string> caught;
  const win32::Window::ExceptionSink sink = [&caught](std::exception_ptr exception) {
    try {
      std::rethrow_exception(exception);
    } catch (const std::exception& e) {
      caught.emplace_back(e.what());
    }
  };
  ThrowingWindow window(sink);
  ASSERT_NE(window.Handle(), nullptr);
  EXPECT_EQ(::SendMessageW(window.Handle(), kThrow, 0, 0), 0);
  ASSERT_EQ(caught.size(), 1u);
  EXPECT_EQ(caught[0], "raised in a handler");

  ::PostMessageW(window.Handle(), kThrow, 0, 0);
  MSG message;
  while (::PeekMessageW(&message, window.Handle(), 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
  EXPECT_EQ(caught.size(), 2u) << "a dispatched message's exception reaches the handler too";
  EXPECT_EQ(::SendMessageW(window.Handle(), kAnswer, 0, 0), 42) << "the window goes on handling messages";
}

TEST(Window, DestroyingTheObjectDestroysTheWindow) {
  const win32::Window::ExceptionSink ignore = [](std::exception_ptr) {};
  HWND handle = nullptr;
  {
    ThrowingWindow window(ignore);
    handle = window.Handle();
    ASSERT_TRUE(::IsWindow(handle));
  }
  EXPECT_FALSE(::IsWindow(handle));
}

}  // namespace
